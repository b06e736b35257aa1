// Build settings as the client, the local service and the test harnesses read them: the Makefile's
// `NAME ?= value` lines are the defaults, and the QN_* variables the Makefile exports win over them.
import { readFileSync } from 'node:fs';

const makefile = new URL('../Makefile', import.meta.url);

/** The defaults written in the Makefile, by variable name. */
export function makefileDefaults(text = readFileSync(makefile, 'utf8')) {
  const out = {};
  for (const m of text.matchAll(/^([A-Z_]+)[ \t]*\?=[ \t]*(.*?)[ \t]*$/gm)) out[m[1]] = m[2];
  return out;
}

/** An origin without trailing slashes: the host applies the same rule. */
export const normalizeOrigin = (origin) => origin.replace(/\/+$/, '');

export function buildSettings(env = process.env) {
  const d = makefileDefaults();
  const pick = (name) => env[`QN_${name}`] || d[name] || '';
  return {
    serviceOrigin: normalizeOrigin(pick('SERVICE_ORIGIN')),
    adminMail: pick('ADMIN_MAIL'),
    legalUrl: pick('LEGAL_URL'),
    tenorKey: pick('TENOR_KEY'),
    feedFinderUrl: pick('FEED_FINDER_URL'),
  };
}
