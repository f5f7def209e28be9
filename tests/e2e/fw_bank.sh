#!/usr/bin/env bash
# fw_bank end to end: a small text file into QUESTION.DAT and back byte for
# byte, appending (what the bank holds already is skipped), UTF-8 texts,
# the files it refuses, question packs, and the messages and exit codes of
# its failures.
# Usage: fw_bank.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
tool="$build/fw_bank"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
# expect_exit STATUS WHAT ARGS...: runs fw_bank ARGS, its output in msg.txt
# and err.txt, and fails unless it ends with STATUS.
expect_exit() {
  local want=$1 what=$2 status=0
  shift 2
  "$tool" "$@" > msg.txt 2> err.txt || status=$?
  [ "$status" -eq "$want" ] || fail "$what gave exit $status: $(cat msg.txt err.txt)"
}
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

# Appending what the bank holds already adds nothing and says so; other
# questions go after the last one.
cp QUESTION.DAT two.dat
"$tool" import --append two.txt QUESTION.DAT > msg.txt || fail "import --append of known questions failed"
grep -qx 'fw_bank: 0 question(s) stored in QUESTION.DAT, 2 skipped as already in the bank' msg.txt ||
  fail "append of known questions: $(cat msg.txt)"
cmp two.dat QUESTION.DAT || fail "appending known questions changed the bank"
sed 's/gold?/silver?/; s/a spider/an insect/' two.txt > other.txt
"$tool" import --append other.txt QUESTION.DAT > msg.txt || fail "import --append failed"
grep -qx 'fw_bank: 2 question(s) stored in QUESTION.DAT' msg.txt || fail "append: $(cat msg.txt)"
[ "$(stat -c %s QUESTION.DAT)" -eq $((5 * 483)) ] || fail "append should give four questions"
"$tool" export QUESTION.DAT four.txt || fail "export after append failed"
cat two.txt other.txt > expected.txt
cmp expected.txt four.txt || fail "appended bank is not the two texts one after the other"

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

# An append killed at any point leaves the old bank or the whole new one:
# the file-size limit's signal kills it at each of many points of its writes.
cp big-before.dat BIG.DAT
sed 's/^Question /Other question /' big.txt > big2.txt
for limit in 1 8 64 256 512 1024 1400 2000 2600; do
  { (ulimit -f "$limit"; exec "$tool" import --append big2.txt BIG.DAT) > /dev/null 2>&1; } 2> /dev/null &&
    fail "import --append past $limit KiB was not killed"
  cmp -s big-before.dat BIG.DAT || fail "an import --append killed at $limit KiB changed the bank"
done
"$tool" import --append big2.txt BIG.DAT > /dev/null || fail "import --append of 3000 questions failed"
[ "$(stat -c %s BIG.DAT)" -eq $((6001 * 483)) ] || fail "the appended bank does not hold 6000 questions"
cmp -n $((3001 * 483)) big-before.dat BIG.DAT || fail "the append changed the questions before it"

# The names the wrong way round: nothing is written over the other kind of
# file unless told to (--force).
cp QUESTION.DAT before.dat
cp two.txt two-before.txt
while IFS='|' read -r command message; do
  # shellcheck disable=SC2086
  expect_exit 1 "'fw_bank $command'" $command
  grep -qF "$message" err.txt || fail "'fw_bank $command' said: $(cat err.txt)"
  cmp -s before.dat QUESTION.DAT && cmp -s two-before.txt two.txt || fail "'fw_bank $command' changed a file"
done <<'CASES'
export two.txt QUESTION.DAT|fw_bank: two.txt is a text file, not a question bank (are the names the wrong way round?); nothing was written
import QUESTION.DAT two.txt|fw_bank: QUESTION.DAT is a question bank, not a question text file (are the names the wrong way round?); nothing was changed
import other.txt two.txt|fw_bank: two.txt is a text file, not a question bank (are the names the wrong way round?); it was not changed (--force replaces it)
CASES
printf '%s\r\n' 'Not a bank' > notes.txt
"$tool" export --force QUESTION.DAT before.dat > /dev/null || fail "export --force over a bank failed"
cmp -s before.dat two.txt || fail "export --force did not write the text"
"$tool" import --force two.txt notes.txt > /dev/null || fail "import --force over a text failed"
[ "$(stat -c %s notes.txt)" -eq $((3 * 483)) ] || fail "import --force did not make a bank"

# A UTF-8 text is stored in code page 437; what code page 437 has no letter
# for is stored as '?' and named by line (exit 3: values made to fit).
printf '%s\r\n' 'Which city of Côte d’Ivoire is Bouaké?' '' 'Bouaké' 'Yamoussoukro' 'Abidjan' 'Korhogo' 1 0 0 '' \
  > utf8.txt
expect_exit 3 "a UTF-8 import with a character made to fit" import utf8.txt UTF8.DAT
grep -qx "fw_bank: utf8.txt read as UTF-8 and stored in code page 437, 1 character(s) it has no letter for stored as '?'" msg.txt ||
  fail "UTF-8 import: $(cat msg.txt)"
grep -qx "fw_bank: utf8.txt line 1: character ’ (U+2019) has no letter in code page 437: stored as '?'" err.txt ||
  fail "UTF-8 import problem: $(cat err.txt)"
"$tool" export UTF8.DAT utf8-back.txt > /dev/null
printf 'Which city of C\223te d?Ivoire is Bouak\202?\r\n\r\nBouak\202\r\n' | cmp -n 48 - utf8-back.txt ||
  fail "the UTF-8 text was not stored in code page 437"

# Control characters are refused by line; lines cut to fit are named.
printf '%s\r\n' $'Clear \e[2J the screen?' '' A B C D 1 0 0 '' "$(printf 'q%.0s' $(seq 80))" '' A B C D 1 0 0 '' > ctl.txt
expect_exit 3 "an import with a control character" import ctl.txt CTL.DAT
grep -qx 'fw_bank: ctl.txt line 1: question line 1 holds the control character Escape (1Bh) at column 7; entry not stored' err.txt ||
  fail "control character: $(cat err.txt)"
grep -qx 'fw_bank: ctl.txt line 11: question line 1 has 80 characters: cut to 75' err.txt || fail "cut line: $(cat err.txt)"
grep -qx 'fw_bank: 1 question(s) stored in CTL.DAT, 1 entry refused' msg.txt || fail "control characters: $(cat msg.txt)"

# Question packs: listed from the shared files, imported by their name.
mkdir -p share/packs
{ printf '%s\r\n' '@pack Small pack' '@about Two questions for the tests.'; cat other.txt; } > share/packs/small.txt
FROTHWIT_SHARE="$work/share" "$tool" packs > msg.txt || fail "fw_bank packs failed"
grep -qx '  small            2  Small pack: Two questions for the tests.' msg.txt || fail "packs: $(cat msg.txt)"
cp two.dat PACKS.DAT
FROTHWIT_SHARE="$work/share" "$tool" import --append small PACKS.DAT > msg.txt || fail "import of a pack by name failed"
grep -qx 'fw_bank: question pack "Small pack": Two questions for the tests.' msg.txt &&
  grep -qx 'fw_bank: 2 question(s) stored in PACKS.DAT' msg.txt || fail "pack import: $(cat msg.txt)"
"$tool" export PACKS.DAT packs.txt > /dev/null
cat two.txt other.txt | cmp - packs.txt || fail "the pack's questions did not follow the bank's"
FROTHWIT_SHARE="$work/nowhere" "$tool" packs > msg.txt || fail "fw_bank packs without packs failed"
grep -q '^fw_bank: no question packs in' msg.txt || fail "no packs: $(cat msg.txt)"

# More than 32767 questions: as many as fit are stored, the rest named.
awk 'BEGIN { for (i = 1; i <= 32768; i++) printf "Q%d?\r\n\r\nA\r\nB\r\nC\r\nD\r\n2\r\n0\r\n0\r\n\r\n", i }' > huge.txt
expect_exit 1 "an import beyond 32767 questions" import huge.txt HUGE.DAT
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

echo "OK: fw_bank round trip, appends, line ends, problems by line, check, backups, full disk and kills, refusals, UTF-8, packs, the 32767 limit"
