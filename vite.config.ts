import { defineConfig } from 'vite';

// The page is served from the executable's asset table, so the build output goes wherever the
// native build asks (PAGE_OUT_DIR) and uses relative URLs.
export default defineConfig({
  root: 'ui',
  // Build-time settings (VITE_*) come from the environment or a .env file at the repository root.
  envDir: '..',
  base: './',
  build: {
    outDir: process.env.PAGE_OUT_DIR ?? '../build/page',
    emptyOutDir: true,
    sourcemap: process.env.PAGE_SOURCEMAP === '1',
    target: 'es2022',
  },
});
