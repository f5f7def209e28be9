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

# Line ends of Linux (LF) and of DOS (CR LF) read the same.
tr -d '\r' < two.txt > two-lf.txt
"$tool" import two-lf.txt LF.DAT > msg.txt || fail "import of LF line ends failed"
cmp LF.DAT QUESTION.DAT || fail "LF line ends gave another bank than CR LF"
grep -qx 'fw_bank: 2 question(s) stored in LF.DAT' msg.txt || fail "import did not say what it stored: $(cat msg.txt)"

# Nothing to store (an empty file, blank lines): the bank stays, exit 1.
cp QUESTION.DAT before.dat
for text in '' '\r\n\r\n'; do
  printf "$text" > empty.txt
  set +e
  "$tool" import empty.txt QUESTION.DAT 2> err.txt
  status=$?
  set -e
  [ "$status" -eq 1 ] || fail "an import with nothing to store gave exit $status"
  grep -q 'empty.txt holds no question to store: QUESTION.DAT is as it was' err.txt || fail "message: $(cat err.txt)"
  cmp before.dat QUESTION.DAT || fail "an import with nothing to store changed the bank"
done

# Problems are named by line: the bad entry is refused (exit 3), with
# --strict nothing is stored (exit 1); check lists them and stores nothing.
{ cat two.txt; printf '%s\r\n' 'Which planet is nearest the Sun?' '' 'Mercury' 'Venus' 'Mars' 'Earth' 9 99999 0 ''; } > bad.txt
set +e
"$tool" check bad.txt > msg.txt 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] || fail "check of a file with problems gave exit $status"
grep -qx "fw_bank: bad.txt line 27: right answer '9' is not 1, 2, 3 or 4; entry not stored" err.txt ||
  fail "check did not name the line: $(cat err.txt)"
grep -qx 'fw_bank: bad.txt: 2 question(s) to store, 3 entries in all, 1 problem(s)' msg.txt || fail "check: $(cat msg.txt)"
"$tool" check two.txt > /dev/null || fail "check of a good file failed"
set +e
"$tool" import --strict bad.txt QUESTION.DAT 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] && cmp -s before.dat QUESTION.DAT || fail "--strict: exit $status, or the bank changed"
set +e
"$tool" import bad.txt QUESTION.DAT > msg.txt 2> err.txt
status=$?
set -e
[ "$status" -eq 3 ] || fail "an import with a refused entry gave exit $status"
grep -qx 'fw_bank: 2 question(s) stored in QUESTION.DAT, 1 entry refused' msg.txt || fail "import: $(cat msg.txt)"
grep -q 'bad.txt line 27' FROTHWIT.LOG || fail "the sysop's log does not name the line"

# Export over an older text keeps it as .BAK.
printf 'older\r\n' > kept.txt
"$tool" export QUESTION.DAT kept.txt > msg.txt || fail "export over a file failed"
[ "$(cat kept.txt.BAK)" = "$(printf 'older\r\n')" ] || fail "the older text was not kept as kept.txt.BAK"
grep -q 'the old file kept as kept.txt.BAK' msg.txt || fail "export did not say it kept the old file"

# A full disk (the file-size limit) or a kill in the middle (the limit's
# signal) leaves the old text and the old bank as they were.
awk 'BEGIN { for (i = 1; i <= 3000; i++) printf "Question %d?\r\n\r\nA\r\nB\r\nC\r\nD\r\n1\r\n0\r\n0\r\n\r\n", i }' > big.txt
"$tool" import big.txt BIG.DAT > /dev/null || fail "import of 3000 questions failed"
cp BIG.DAT big-before.dat
cp kept.txt kept-before.txt
set +e
(trap '' XFSZ; ulimit -f 64; "$tool" export BIG.DAT kept.txt) 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] && grep -q 'cannot write kept.txt, the old file is as it was' err.txt ||
  fail "export on a full disk: exit $status, $(cat err.txt)"
cmp kept-before.txt kept.txt || fail "a failed export replaced the old text"
(ulimit -f 64; "$tool" export BIG.DAT kept.txt) 2> /dev/null && fail "export past the limit was not killed"
cmp kept-before.txt kept.txt || fail "an export killed midway replaced the old text"
printf '%s\r\n' 'Only one?' '' 'A' 'B' 'C' 'D' 1 0 0 '' > one.txt
"$tool" import one.txt BIG.DAT > /dev/null
(ulimit -f 64; "$tool" import big.txt BIG.DAT) 2> /dev/null && fail "import past the limit was not killed"
[ "$(stat -c %s BIG.DAT)" -eq $((2 * 483)) ] || fail "an import killed midway changed the bank"

# More than 32767 questions: as many as fit are stored, the rest named.
awk 'BEGIN { for (i = 1; i <= 32768; i++) printf "Q%d?\r\n\r\nA\r\nB\r\nC\r\nD\r\n2\r\n0\r\n0\r\n\r\n", i }' > huge.txt
set +e
"$tool" import huge.txt HUGE.DAT > msg.txt 2> err.txt
status=$?
set -e
[ "$status" -eq 1 ] || fail "an import beyond 32767 questions gave exit $status"
grep -qx "fw_bank: huge.txt line 327671: the bank holds at most 32767 questions: this entry was not stored" err.txt ||
  fail "overflow message: $(cat err.txt)"
grep -qx "fw_bank: 32767 question(s) stored in HUGE.DAT, 1 beyond the bank's 32767 not stored" msg.txt ||
  fail "overflow count: $(cat msg.txt)"
[ "$(stat -c %s HUGE.DAT)" -eq $((32768 * 483)) ] || fail "HUGE.DAT does not hold 32767 questions"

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

echo "OK: fw_bank round trip, line ends, problems by line, check, backups, full disk and kills, the 32767 limit"
