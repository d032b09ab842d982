#!/usr/bin/env bash
# Fetches the suite's open fonts and converts them to the TrueType files the build embeds
# (source/resources/fonts, not committed). The faces come from the npm registry's @fontsource
# packages (.woff2) turned into TrueType by woff2_decompress: each face's latin subset, and its
# latin-ext subset for the letters beyond it; the fallback face for symbols none of them has
# (─ ▶ ♭ ♯ ...) is Debian's DejaVu Sans Bold.
# Needs npm, woff2 and fonts-dejavu-core (scripts/install-deps.sh installs them and runs this).
# Does nothing when every file is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

dest=source/resources/fonts
version=5.3.0

# resource file   npm package   woff2 file of the package
fonts=(
    "CinzelMedium.ttf      cinzel  cinzel-latin-500-normal.woff2"
    "DotoBold.ttf          doto    doto-latin-700-normal.woff2"
    "NunitoXBold.ttf       nunito  nunito-latin-800-normal.woff2"
    "NunitoSemi.ttf        nunito  nunito-latin-600-normal.woff2"
    "InterSemi.ttf         inter   inter-latin-600-normal.woff2"
    "InterMedium.ttf       inter   inter-latin-500-normal.woff2"
    "CinzelMediumExt.ttf   cinzel  cinzel-latin-ext-500-normal.woff2"
    "DotoBoldExt.ttf       doto    doto-latin-ext-700-normal.woff2"
    "NunitoXBoldExt.ttf    nunito  nunito-latin-ext-800-normal.woff2"
    "NunitoSemiExt.ttf     nunito  nunito-latin-ext-600-normal.woff2"
    "InterSemiExt.ttf      inter   inter-latin-ext-600-normal.woff2"
    "InterMediumExt.ttf    inter   inter-latin-ext-500-normal.woff2"
)
fallback_source=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

complete=1
for line in "${fonts[@]}"; do
    read -r file _ _ <<<"$line"
    [ -s "$dest/$file" ] || complete=0
done
[ -s "$dest/DejaVuSansBold.ttf" ] || complete=0
((complete)) && exit 0

mkdir -p "$dest"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for line in "${fonts[@]}"; do
    read -r file package woff <<<"$line"
    if [ ! -d "$work/$package" ]; then
        (cd "$work" && npm pack --silent "@fontsource/$package@$version" >/dev/null)
        mkdir -p "$work/$package"
        tar xzf "$work/fontsource-$package-$version.tgz" -C "$work/$package"
    fi
    cp "$work/$package/package/files/$woff" "$work/$file.woff2"
    woff2_decompress "$work/$file.woff2" >/dev/null
    mv "$work/$file.ttf" "$dest/$file"
done

cp "$fallback_source" "$dest/DejaVuSansBold.ttf"
echo "Fonts ready in $dest"
