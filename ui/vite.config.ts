import path from "node:path";
import { fileURLToPath } from "node:url";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";
import { manualChunks } from "./build/chunks";
import { staticFiles } from "./build/static-files";

const root = path.dirname(fileURLToPath(import.meta.url));
const publicDir = path.join(root, "node_modules", ".parlune-public");

export default defineConfig({
  root,
  base: "/",
  publicDir,
  plugins: [react(), staticFiles(root, publicDir)],
  build: {
    outDir: path.join(root, "dist"),
    emptyOutDir: true,
    target: "es2022",
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rollupOptions: {
      input: {
        main: path.join(root, "index.html"),
        settings: path.join(root, "settings.html"),
        practice: path.join(root, "practice.html"),
      },
      output: {
        entryFileNames: "assets/[name]-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: "assets/[name]-[hash][extname]",
        manualChunks,
      },
    },
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}", "build/**/*.test.ts"],
    restoreMocks: true,
    // The first test of a file loads the whole page, which on a loaded machine
    // has taken over 80 s; ctest's own limit catches a hang, so these only
    // keep a slow machine from failing a correct test.
    testTimeout: 300_000,
    hookTimeout: 300_000,
  },
});
