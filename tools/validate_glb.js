#!/usr/bin/env node
// Runs the glTF validator over every .glb under the given folder (default: assets/).
// Exit 0: all clean of errors; 1: some file has errors; 77: validator or files missing (skip).
'use strict';
const fs = require('fs');
const path = require('path');

const root = path.resolve(__dirname, '..');
const dir = path.resolve(process.argv[2] || path.join(root, 'assets'));
let validator;
try {
  validator = require(path.join(root, '.cache/node/node_modules/gltf-validator'));
} catch (e) {
  console.log('VALIDATE skip: gltf-validator not installed (npm install --prefix .cache/node gltf-validator)');
  process.exit(77);
}

function walk(d, out) {
  for (const e of fs.readdirSync(d, { withFileTypes: true })) {
    const p = path.join(d, e.name);
    if (e.isDirectory()) walk(p, out);
    else if (e.name.toLowerCase().endsWith('.glb')) out.push(p);
  }
  return out;
}

(async () => {
  const files = fs.existsSync(dir) ? walk(dir, []).sort() : [];
  if (files.length === 0) {
    console.log(`VALIDATE skip: no .glb under ${dir}`);
    process.exit(77);
  }
  let bad = 0;
  for (const f of files) {
    const rel = path.relative(dir, f);
    try {
      const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(f)), {
        uri: path.basename(f),
        maxIssues: 50,
        externalResourceFunction: (uri) =>
          new Promise((resolve, reject) => {
            fs.readFile(path.join(path.dirname(f), decodeURIComponent(uri)), (err, data) =>
              err ? reject(err.toString()) : resolve(new Uint8Array(data)));
          }),
      });
      const is = report.issues;
      console.log(`VALIDATE ${rel} errors=${is.numErrors} warnings=${is.numWarnings} infos=${is.numInfos}`);
      for (const m of is.messages.filter((m) => m.severity <= 1).slice(0, 10))
        console.log(`  ${m.severity === 0 ? 'ERROR' : 'WARN'} ${m.code} ${m.pointer || ''} ${m.message}`);
      if (is.numErrors > 0) bad++;
    } catch (e) {
      console.log(`VALIDATE ${rel} failed: ${e}`);
      bad++;
    }
  }
  console.log(`VALIDATE files=${files.length} with_errors=${bad}`);
  process.exit(bad ? 1 : 0);
})();
