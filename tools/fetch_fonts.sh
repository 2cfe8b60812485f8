#!/usr/bin/env bash
# Fetches the display font's WOFF from the npm registry into .cache/fonts/.
# assetgen turns it into assets/fonts/Anton-Regular.ttf at build time.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DEST="${ROOT}/.cache/fonts"
WOFF="${DEST}/anton-latin-400-normal.woff"
PKG="@fontsource/anton"

if [[ -s "${WOFF}" ]]; then
  echo "fetch_fonts: ${WOFF} already present"
  exit 0
fi

mkdir -p "${DEST}"
TMP="$(mktemp -d)"
trap 'rm -rf "${TMP}"' EXIT

(cd "${TMP}" && npm pack --silent "${PKG}" >/dev/null)
TARBALL="$(ls "${TMP}"/*.tgz | head -n 1)"
tar -xzf "${TARBALL}" -C "${TMP}" package/files/anton-latin-400-normal.woff
cp "${TMP}/package/files/anton-latin-400-normal.woff" "${WOFF}"
echo "fetch_fonts: wrote ${WOFF}"
