#!/usr/bin/env bash
# fw_bank end to end: a small text file into QUESTION.DAT and back byte for
# byte, appending, and the messages and exit codes of its failures.
# Usage: fw_bank.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
tool="$build/fw_bank"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$tool" ] || fail "fw_bank not built in $build"

# Two questions as the exporter writes them: ten lines each, CR LF.
printf '%s\r\n' \
  'What is the chemical symbol for gold?' '' 'Au' 'Ag' 'Gd' 'Go' 1 4 2 '' \
  'How many legs does a spider have?' 'Count them all.' 'Six' 'Eight' 'Ten' 'Twelve' 2 0 -3 '' \
  > two.txt

"$tool" import two.txt QUESTION.DAT || fail "import failed"
[ "$(stat -c %s QUESTION.DAT)" -eq $((3 * 483)) ] || fail "QUESTION.DAT should hold record 0 and two questions"
"$tool" export QUESTION.DAT back.txt || fail "export failed"
cmp two.txt back.txt || fail "exported text differs from the imported one"

# RecordNo of question 2 (bytes 966-967) is 2.
[ "$(od -An -tu2 -j 966 -N 2 QUESTION.DAT | tr -d ' ')" = 2 ] || fail "question 2 has the wrong RecordNo"

"$tool" import --append two.txt QUESTION.DAT || fail "import --append failed"
[ "$(stat -c %s QUESTION.DAT)" -eq $((5 * 483)) ] || fail "append should give four questions"
"$tool" export QUESTION.DAT four.txt || fail "export after append failed"
cat two.txt two.txt > expected.txt
cmp expected.txt four.txt || fail "appended bank is not the text twice"

# Importing again without --append replaces the four questions.
"$tool" import two.txt QUESTION.DAT || fail "second import failed"
[ "$(stat -c %s QUESTION.DAT)" -eq $((3 * 483)) ] || fail "overwrite should leave two questions"

# A missing text file: one line on stderr, exit 1, no bank created.
set +e
"$tool" import missing.txt NEW.DAT 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] || fail "missing text file gave exit $status"
[ "$(wc -l < err.txt)" -eq 1 ] || fail "expected one line of message, got: $(cat err.txt)"
grep -q 'missing.txt' err.txt && grep -q 'Error #2' err.txt || fail "unexpected message: $(cat err.txt)"
[ ! -e NEW.DAT ] || fail "a bank was created for a missing text file"

# A missing bank to export from.
set +e
"$tool" export NONE.DAT out.txt 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] && grep -q 'Error #2' err.txt || fail "missing bank: exit $status, $(cat err.txt)"
[ ! -e out.txt ] || fail "export of a missing bank created a text file"

# Bad arguments: the usage text and exit 2.
set +e
"$tool" import only-one.txt 2> err.txt
status=$?
set -e
[ "$status" -eq 2 ] && grep -q '^usage: fw_bank' err.txt || fail "bad arguments: exit $status"

echo "OK: fw_bank round trip, append and failures"
