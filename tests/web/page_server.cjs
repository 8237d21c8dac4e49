// What the web test and the web benchmark share: a static server for the built page on
// 127.0.0.1 (any free port) and headless Chromium through puppeteer-core.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png' };

// Serves the files of `root`; resolves to the listening server.
function serve(root) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Debian's chromium-headless-shell, drawing WebGL on the processor (SwiftShader); its sandbox
// cannot start as root, so only root goes without it.
function launchBrowser(modules, executablePath) {
  const puppeteer = require(path.join(modules, 'puppeteer-core'));
  const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--mute-audio',
    '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath, headless: 'shell', args });
}

module.exports = { launchBrowser, serve };
