import { createServer, defineConfig } from 'vite';
import type { Plugin } from 'vite';

// The welcome screen goes into index.html as markup, so the first frame waits for no script.
// The markup comes from the page's own components, loaded through a throw-away SSR server.
function prerenderWelcome(): Plugin {
  return {
    name: 'orlune-prerender-welcome',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      async handler(html) {
        const server = await createServer({
          configFile: false,
          root: 'ui',
          logLevel: 'error',
          server: { middlewareMode: true, hmr: false, watch: null },
          appType: 'custom',
        });
        try {
          const module = (await server.ssrLoadModule('/prerender.tsx')) as typeof import('./ui/prerender');
          return module.prerenderPage(html);
        } finally {
          await server.close();
        }
      },
    },
  };
}

// The page is served from the executable's asset table, so the build output goes wherever the
// native build asks (PAGE_OUT_DIR) and uses relative URLs.
export default defineConfig({
  root: 'ui',
  // Build-time settings (VITE_*) come from the environment or a .env file at the repository root.
  envDir: '..',
  base: './',
  plugins: [prerenderWelcome()],
  build: {
    outDir: process.env.PAGE_OUT_DIR ?? '../build/page',
    emptyOutDir: true,
    sourcemap: process.env.PAGE_SOURCEMAP === '1',
    target: 'es2022',
  },
});
