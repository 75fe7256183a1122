// Saving over files in the real application: an overwrite keeps the old
// file's mode, owner and hard links, a new file follows the umask, a
// read-only file is not replaced, and two long names stay two files.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { linkSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync, chmodSync } from 'node:fs';
import { join } from 'node:path';
import { launch, dataDir, until, ORIGIN } from './harness.mjs';

let app;
let saveDir;

before(async () => {
  const root = dataDir();
  saveDir = join(root, 'saved');
  mkdirSync(saveDir);
  // The application inherits the umask of whoever starts it.
  const umask = process.umask(0o077);
  try {
    app = await launch({ data: join(root, 'app'), env: { KERNWELL_SAVE_DIR: saveDir } });
  } finally {
    process.umask(umask);
  }
  await app.driver.get(`${ORIGIN}/app/shell.html`);
  await until(app.driver, 'return document.readyState === "complete" && !!window.ostra');
});

after(async () => {
  await app?.quit();
});

/** Saves text under each name through the bridge; the path or the message for each. */
function save(names) {
  return app.driver.executeAsyncScript(`
    const [names, done] = arguments;
    window.ostra.use('downloads').then(async (d) => {
      const out = [];
      for (const n of names) out.push(await d.save({ filename: n, data: 'new text for ' + n }).catch((e) => e.message));
      done(out);
    });`, names);
}

const mode = (name) => statSync(join(saveDir, name)).mode & 0o777;

test('an overwrite keeps the mode and the hard links, a new file follows the umask, a read-only file stays', async () => {
  writeFileSync(join(saveDir, 'private.txt'), 'old');
  chmodSync(join(saveDir, 'private.txt'), 0o640);
  writeFileSync(join(saveDir, 'linked.txt'), 'old');
  linkSync(join(saveDir, 'linked.txt'), join(saveDir, 'other name.txt'));
  writeFileSync(join(saveDir, 'locked.otf'), 'the only copy');
  chmodSync(join(saveDir, 'locked.otf'), 0o444);

  const answers = await save(['new.txt', 'private.txt', 'linked.txt', 'locked.otf']);
  assert.deepEqual(answers, [
    join(saveDir, 'new.txt'),
    join(saveDir, 'private.txt'),
    join(saveDir, 'linked.txt'),
    `couldn't save ${join(saveDir, 'locked.otf')}: the file there is read-only`,
  ]);
  assert.equal(mode('new.txt'), 0o600);  // umask 077
  assert.equal(mode('private.txt'), 0o640);
  assert.equal(readFileSync(join(saveDir, 'private.txt'), 'utf8'), 'new text for private.txt');
  assert.equal(readFileSync(join(saveDir, 'other name.txt'), 'utf8'), 'new text for linked.txt');
  assert.equal(statSync(join(saveDir, 'linked.txt')).ino, statSync(join(saveDir, 'other name.txt')).ino);
  assert.equal(readFileSync(join(saveDir, 'locked.otf'), 'utf8'), 'the only copy');
  assert.equal(mode('locked.otf'), 0o444);
});

test('two long names save into two files, each keeping its extension', async () => {
  const common = 'Pim Handwriting '.repeat(8); // 128 characters the two names share
  const names = [common + 'a'.repeat(168) + '.otf', common + 'b'.repeat(268) + '.otf']; // 300 and 400 bytes
  const before = new Set(readdirSync(saveDir));
  const answers = await save(names);
  const made = readdirSync(saveDir).filter((n) => !before.has(n));
  assert.equal(made.length, 2);
  assert.notEqual(answers[0], answers[1]);
  for (const [i, n] of made.sort().entries()) {
    assert.match(n, /^Pim Handwriting .*-[0-9a-f]{8}\.otf$/);
    assert.ok([...n].length <= 120, n);
    assert.ok(answers.includes(join(saveDir, n)), n);
    assert.equal(readFileSync(join(saveDir, n), 'utf8'), 'new text for ' + names[answers.indexOf(join(saveDir, n))], String(i));
  }
});
