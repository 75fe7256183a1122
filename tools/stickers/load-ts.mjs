// Loads the site's own TypeScript modules into a Node script (the motion engine,
// the ranks' art, the sticker list), compiled on the fly to CommonJS with the
// TypeScript compiler the project already has. Style sheets import as nothing.
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import ts from 'typescript';

const require = createRequire(import.meta.url);
const Module = require('node:module');

if (!Module._extensions['.ts']) {
  Module._extensions['.ts'] = (m, filename) => {
    const out = ts.transpileModule(readFileSync(filename, 'utf8'), {
      fileName: filename,
      compilerOptions: { module: ts.ModuleKind.CommonJS, target: ts.ScriptTarget.ES2022, esModuleInterop: true },
    });
    m._compile(out.outputText, filename);
  };
  Module._extensions['.css'] = () => {};
}

/** Requires a TypeScript module by its path. */
export const loadTs = (path) => require(path);
