export { App } from './App';
export { WelcomeScreen } from './WelcomeScreen';
export type { WelcomeScreenProps } from './WelcomeScreen';
export { MainHeader } from './MainHeader';
export type { MainHeaderProps } from './MainHeader';
export { Sidebar, CategoryTreeItem, categoryRows } from './Sidebar';
export type { SidebarProps, CategoryTreeItemProps } from './Sidebar';
export { ErrorPanel } from './ErrorPanel';
export { FrameError } from './FrameError';
export type { FrameErrorProps } from './FrameError';
export type { ErrorPanelProps } from './ErrorPanel';
export { LanguageToggle } from './LanguageToggle';
export { getPanelTitle, renderPanel, boundOperations, initialVideoSections } from './panels';
export type { DeviceOperations, VideoSections, ZoneListOperations, UpdateZoneData } from './panels';
export { ProjectStoreProvider, useProjectStore, useProjectStoreInstance, getPageStore } from './store';
export type { ProjectStoreApi, ProjectSnapshot, ProjectStoreProviderProps } from './store';
export {
  currentLanguage,
  detectInitialLanguage,
  i18n,
  languageStorageKey,
  setLanguage,
  setupTranslations,
  translationsEn,
  translationsFr,
} from './i18n';
export type { Language, TranslationKey, TranslationTable } from './i18n';
export { StrongText, splitStrong } from './StrongText';
export type { StrongTextProps, TextValues } from './StrongText';
export { displayText } from './displayText';
export type { SelectedItem, SelectedType } from './types';
export { selectedZoneId } from './types';
