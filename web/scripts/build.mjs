// Builds the page into OUTDIR: app.js (one ES module bundled from src/main.ts), page-encoder.js
// (the worker script of src/pageEncoder.ts), index.html, app.css and the PDF renderer's legacy
// build under vendor/pdfjs/.
//   node scripts/build.mjs OUTDIR [--define NAME=VALUE]...
// The npm packages come from PLICORA_NODE_MODULES when set, else from web/node_modules.
import { cp, mkdir, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const modulesDir = process.env.PLICORA_NODE_MODULES ?? path.join(webDir, 'node_modules');
const requireModule = createRequire(path.join(modulesDir, 'noop.js'));
const RENDERER_VERSION = '4.10.38';

function parseArguments(args) {
  const define = {};
  let outDir;
  for (let i = 0; i < args.length; i++) {
    if (args[i] === '--define') {
      const [name, ...value] = (args[++i] ?? '').split('=');
      define[name] = value.join('=');
    } else if (outDir === undefined) {
      outDir = path.resolve(args[i]);
    } else {
      throw new Error(`unexpected argument "${args[i]}"`);
    }
  }
  if (outDir === undefined) throw new Error('usage: build.mjs OUTDIR [--define NAME=VALUE]...');
  return { outDir, define };
}

async function bundleScript(outDir, define, source, output, format) {
  const esbuild = requireModule('esbuild');
  await esbuild.build({
    entryPoints: [path.join(webDir, 'src', source)],
    outfile: path.join(outDir, output),
    bundle: true,
    format,
    target: 'es2020',
    platform: 'browser',
    charset: 'utf8',
    legalComments: 'inline',
    define,
    logLevel: 'warning',
  });
}

async function copyMatching(fromDir, toDir, keep) {
  await mkdir(toDir, { recursive: true });
  for (const name of await readdir(fromDir)) {
    if (keep(name)) await cp(path.join(fromDir, name), path.join(toDir, name));
  }
}

async function copyRenderer(outDir) {
  const packageDir = path.dirname(requireModule.resolve('pdfjs-dist/package.json'));
  const { version } = JSON.parse(await readFile(path.join(packageDir, 'package.json'), 'utf8'));
  if (version !== RENDERER_VERSION) throw new Error(`pdfjs-dist ${version} found, ${RENDERER_VERSION} needed`);
  const vendorDir = path.join(outDir, 'vendor', 'pdfjs');
  const legacyDir = path.join(packageDir, 'legacy', 'build');
  await copyMatching(legacyDir, vendorDir, (name) => name === 'pdf.min.mjs' || name === 'pdf.worker.min.mjs');
  await cp(path.join(packageDir, 'LICENSE'), path.join(vendorDir, 'LICENSE'));
  await writeFile(path.join(vendorDir, 'VERSION.txt'), `${RENDERER_VERSION}\n`);
  await copyMatching(path.join(packageDir, 'cmaps'), path.join(vendorDir, 'cmaps'), (name) => name.endsWith('.bcmap'));
  await copyMatching(path.join(packageDir, 'standard_fonts'), path.join(vendorDir, 'standard_fonts'), () => true);
}

async function main() {
  const { outDir, define } = parseArguments(process.argv.slice(2));
  // The folder is bundled whole into the program: nothing stale may stay in it.
  await rm(outDir, { recursive: true, force: true });
  await mkdir(outDir, { recursive: true });
  await bundleScript(outDir, define, 'main.ts', 'app.js', 'esm');
  await bundleScript(outDir, define, 'pageEncoder.ts', 'page-encoder.js', 'iife');
  await cp(path.join(webDir, 'index.html'), path.join(outDir, 'index.html'));
  await cp(path.join(webDir, 'app.css'), path.join(outDir, 'app.css'));
  await copyRenderer(outDir);
}

main().catch((error) => {
  console.error(`page build failed: ${error.message ?? error}`);
  process.exit(1);
});
