// One script call over the loopback port of a serving aesim: the request (one JSON line) comes
// on stdin, the reply line goes to stdout. Run synchronously by the ScriptUI stand-in, whose
// calls, like the host's, must not return before the answer is there.
//   node es_client.js PORT < request
'use strict';
const net = require('net');

const port = Number(process.argv[2]);
const request = require('fs').readFileSync(0, 'utf8').trim();
let reply = '';
const socket = net.connect({ host: '127.0.0.1', port }, () => socket.write(request + '\n'));
socket.setEncoding('utf8');
socket.on('data', (chunk) => {
  reply += chunk;
  if (reply.includes('\n')) {
    process.stdout.write(reply.slice(0, reply.indexOf('\n') + 1));
    socket.end();
  }
});
socket.on('error', (e) => {
  process.stderr.write(`es_client: ${e.message}\n`);
  process.exitCode = 1;
});
socket.on('close', () => {
  if (!reply.includes('\n')) {
    process.stderr.write('es_client: the connection closed without a reply\n');
    process.exitCode = 1;
  }
});
