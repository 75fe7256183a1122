#!/usr/bin/env node
// Starts the application with no network: WebKitWebDriver runs this in place of
// the executable (KERNWELL_OFFLINE_BINARY names the real one). The application
// runs in a network namespace of its own with only a loopback, so nothing it
// asks for can leave the computer; WebKitWebDriver still reaches its inspector
// port through a Unix socket carried across. Needs `unshare -n` and `ip`.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [host, port] = (process.env.WEBKIT_INSPECTOR_SERVER ?? '').split(':');

/** Pipes one connection to a target that may not be listening yet, trying for up to 30 s. */
function bridge(client, connect) {
  client.pause();
  const until = Date.now() + 30000;
  const attempt = () => {
    const target = connect();
    const retry = () => {
      target.destroy();
      if (Date.now() < until && !client.destroyed) setTimeout(attempt, 100);
      else client.destroy();
    };
    target.once('error', retry);
    target.once('connect', () => {
      target.off('error', retry);
      target.on('error', () => client.destroy());
      client.on('error', () => target.destroy());
      client.once('close', () => target.destroy());
      target.once('close', () => client.destroy());
      client.pipe(target).pipe(client);
      client.resume();
    });
  };
  attempt();
}

if (process.argv[2] === '--inside') {
  // In the namespace: bring the loopback up, carry the socket to the inspector port, run the application.
  const [, , , sock, ...cmd] = process.argv;
  const up = spawn('ip', ['link', 'set', 'lo', 'up'], { stdio: 'inherit' });
  up.on('exit', (code) => {
    if (code !== 0) process.exit(70);
    net.createServer((c) => bridge(c, () => net.connect(Number(port), '127.0.0.1'))).listen(sock, () => {
      const app = spawn(cmd[0], cmd.slice(1), { stdio: 'inherit' });
      for (const s of ['SIGTERM', 'SIGINT', 'SIGHUP']) process.on(s, () => app.kill(s));
      app.on('exit', (c, s) => process.exit(c ?? (s ? 1 : 0)));
    });
  });
} else {
  const binary = process.env.KERNWELL_OFFLINE_BINARY;
  if (!binary || !port) {
    console.error('offline-host: KERNWELL_OFFLINE_BINARY and WEBKIT_INSPECTOR_SERVER are needed');
    process.exit(64);
  }
  const dir = mkdtempSync(join(tmpdir(), 'kernwell-offline-'));
  const sock = join(dir, 'inspector.sock');
  const outside = net.createServer((c) => bridge(c, () => net.connect(sock))).listen(Number(port), host || '127.0.0.1');
  const inner = spawn('unshare', ['-n', '--', process.execPath, new URL(import.meta.url).pathname, '--inside', sock, binary, ...process.argv.slice(2)], { stdio: 'inherit' });
  for (const s of ['SIGTERM', 'SIGINT', 'SIGHUP']) process.on(s, () => inner.kill(s));
  inner.on('exit', (c, s) => {
    outside.close();
    rmSync(dir, { recursive: true, force: true });
    process.exit(c ?? (s ? 1 : 0));
  });
}
