// Validates binary glTF files with the Khronos validator:
//
//   node validate-glb.mjs [--no-warnings] FILE.glb...
//
// Prints each file's report and exits with 1 where any file has an error (or, with
// --no-warnings, a warning), with 2 where a file cannot be read or the validator fails.

import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const validator = require('gltf-validator');

const args = process.argv.slice(2);
const noWarnings = args[0] === '--no-warnings';
const files = noWarnings ? args.slice(1) : args;
if (files.length === 0) {
    console.error('usage: node validate-glb.mjs [--no-warnings] FILE.glb...');
    process.exit(2);
}

let failed = false;
try {
    for (const file of files) {
        const bytes = new Uint8Array(await readFile(file));
        const report = await validator.validateBytes(bytes, {
            uri: file,
            format: 'glb',
            writeTimestamp: false,
        });
        const { numErrors, numWarnings } = report.issues;
        const bad = numErrors > 0 || (noWarnings && numWarnings > 0);
        console.log(`${file}: ${numErrors} errors, ${numWarnings} warnings, ` +
            `${report.issues.numInfos} infos, ${report.issues.numHints} hints`);
        if (bad || process.env.GLTF_REPORT) {
            console.log(JSON.stringify(report, null, 2));
        }
        failed ||= bad;
    }
} catch (error) {
    console.error(`validate-glb: ${error}`);
    process.exit(2);
}
process.exit(failed ? 1 : 0);
