#!/usr/bin/env bash
# Brings the translation catalogues in resources/i18n up to date with the source: new texts are added as
# unfinished entries, texts no longer in the source are dropped. Translate the new entries afterwards; the
# catalogue test fails while any text is untranslated.
#   scripts/update-translations.sh                 update every catalogue
#   scripts/update-translations.sh --extract F.ts  only write the texts of the source into F.ts
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

lupdate=$(command -v lupdate || true)
[ -n "$lupdate" ] || lupdate=/usr/lib/qt5/bin/lupdate
[ -x "$lupdate" ] || { echo "lupdate not found (package qttools5-dev-tools)" >&2; exit 1; }

# Every folder whose code shows texts to the user.
folders=()
for f in media ocr app ai viewer editor associations telemetry updatehelper updates settings mainwindow selftest; do
  [ -d "$f" ] && folders+=("$f")
done

options=(-silent -locations none -no-obsolete -extensions cpp,h,mm -I "$root")
if [ "${1:-}" = --extract ]; then
  out=${2:?an output file is needed}
  rm -f "$out"
  exec "$lupdate" "${options[@]}" "${folders[@]}" -ts "$out"
fi

languages=(zh_CN zh_TW ja_JP ko_KR de_DE fr_FR es_ES pt_PT)
catalogues=()
for l in "${languages[@]}"; do catalogues+=("resources/i18n/orvex_$l.ts"); done
"$lupdate" "${options[@]}" "${folders[@]}" -ts "${catalogues[@]}"
