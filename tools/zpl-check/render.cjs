#!/usr/bin/env node
// Renders a ZPL II stream to PNG files, one per label the stream prints.
//
//   node render.cjs <in.zpl> <out-prefix> [widthMm] [heightMm] [dotsPerMm]
//
// Writes <out-prefix>-0.png, <out-prefix>-1.png, ... and prints how many it
// wrote. The stream is read as bytes (code page text is passed through as
// Latin-1). Exit code 2 on a usage error, 1 when rendering fails.
"use strict";

const fs = require("node:fs");

async function main() {
  const [input, prefix, w, h, d] = process.argv.slice(2);
  if (!input || !prefix) {
    process.stderr.write("usage: render.cjs <in.zpl> <out-prefix> [widthMm] [heightMm] [dotsPerMm]\n");
    process.exit(2);
  }
  const num = (s, def) => {
    if (s === undefined) return def;
    const v = Number(s);
    if (!Number.isFinite(v) || v <= 0) {
      process.stderr.write(`not a positive number: ${s}\n`);
      process.exit(2);
    }
    return v;
  };
  const widthMm = num(w, 101.6);
  const heightMm = num(h, 203.2);
  const dpmm = num(d, 8);
  const zpl = fs.readFileSync(input).toString("latin1");

  const { ready } = require("zpl-renderer-js");
  const { api } = await ready;
  const labels = await api.zplToBase64MultipleAsync(zpl, widthMm, heightMm, dpmm);
  labels.forEach((b64, i) => fs.writeFileSync(`${prefix}-${i}.png`, Buffer.from(b64, "base64")));
  process.stdout.write(`${labels.length}\n`);
}

main().then(
  () => process.exit(0),
  (e) => {
    process.stderr.write(`${e && e.stack ? e.stack : e}\n`);
    process.exit(1);
  }
);
