// Compiles the page's unit tests (tests/*.test.ts) into OUTDIR as ES modules for node's test
// runner: `node --test OUTDIR/`. Each test file is bundled with the page modules it imports.
//   node scripts/build-tests.mjs OUTDIR
import { readdir, rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const modulesDir = process.env.PLICORA_NODE_MODULES ?? path.join(webDir, 'node_modules');
const esbuild = createRequire(path.join(modulesDir, 'noop.js'))('esbuild');

async function main() {
  const outDir = process.argv[2];
  if (!outDir) throw new Error('usage: build-tests.mjs OUTDIR');
  const testsDir = path.join(webDir, 'tests');
  const entryPoints = (await readdir(testsDir)).filter((name) => name.endsWith('.test.ts')).map((name) => path.join(testsDir, name));
  await rm(outDir, { recursive: true, force: true });
  await esbuild.build({
    entryPoints,
    outdir: outDir,
    outExtension: { '.js': '.mjs' },
    bundle: true,
    format: 'esm',
    platform: 'node',
    target: 'node18',
    packages: 'external',
    define: { PLICORA_WEB_DIR: JSON.stringify(webDir), PLICORA_NODE_MODULES: JSON.stringify(modulesDir) },
    logLevel: 'warning',
  });
}

main().catch((error) => {
  console.error(`page test build failed: ${error.message ?? error}`);
  process.exit(1);
});
