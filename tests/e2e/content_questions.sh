#!/usr/bin/env bash
# The shipped starter bank and question packs: together they pass the
# checker, the checker rejects broken variants of them, and fw_bank turns the
# starter bank into QUESTION.DAT and back into the very same bytes.
# Usage: content_questions.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
bank="$source/content/questions.txt"
check="$source/scripts/check_questions.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

python3 "$check" --all "$source/content" || fail "shipped questions do not pass the checker"

# Each broken copy must be refused: LF line ends (the importer would read one
# single line), an over-long answer, a right answer of 5, a missing line and
# an uneven spread of right answers (in the whole file, or only within two
# runs of 40 when questions 1 and 41 trade their right answers' letters) and
# the bank saved as UTF-8.
python3 - "$bank" "$work" <<'PY'
import sys
bank, work = sys.argv[1], sys.argv[2]
data = open(bank, "rb").read()
lines = data.split(b"\r\n")
def save(name, blob):
    open(f"{work}/{name}", "wb").write(blob)
save("lf_only.txt", data.replace(b"\r\n", b"\n"))
long = list(lines); long[2] = b"x" * 76
save("long_answer.txt", b"\r\n".join(long))
five = list(lines); five[6] = b"5"
save("answer_five.txt", b"\r\n".join(five))
short = list(lines); del short[4]
save("missing_line.txt", b"\r\n".join(short))
uneven = list(lines)
uneven[6] = b"1" if uneven[6] != b"1" else b"2"
save("uneven.txt", b"\r\n".join(uneven))
run = list(lines)
first, other = 6, 406
if run[first] == run[other]:
    other = next(at for at in range(406, 800, 10) if run[at] != run[first])
run[first], run[other] = run[other], run[first]
save("uneven_run.txt", b"\r\n".join(run))
save("utf8.txt", data.decode("cp437").encode("utf-8"))
PY
# Each with (a part of) the fault the checker must name.
while IFS='|' read -r broken fault; do
  if python3 "$check" "$work/$broken.txt" >"$work/$broken.out"; then
    fail "checker accepted $broken.txt"
  fi
  grep -qF -- "$fault" "$work/$broken.out" ||
    fail "checker did not say '$fault' for $broken.txt: $(cat "$work/$broken.out")"
done <<'CASES'
lf_only|lone CR or LF
long_answer|has 76 characters
answer_five|not 1 to 4
missing_line|not a whole number
uneven|right answers not spread evenly
uneven_run|questions 1-40: right answers not spread evenly
utf8|not printable ASCII or a CP437 letter
CASES

# A pack's own rules, on small packs each beside a copy of the starter bank:
# the header, the play screen's line lengths, questions that repeat the
# starter bank's in other words, and answers that give themselves away.
python3 - "$work" "$bank" <<'PY'
import os, shutil, sys
work, bank = sys.argv[1], sys.argv[2]
good = [("Which planet has the large moon Titan?", "", ["Saturn", "Jupiter", "Neptune", "Uranus"], 1),
        ("Which organ of the body makes insulin?", "", ["The liver", "The pancreas", "The heart", "The spleen"], 2),
        ("How many legs does a lobster have?", "", ["Six", "Twelve", "Ten", "Eight"], 3),
        ("Which metal is the chief part of bronze?", "", ["Iron", "Zinc", "Nickel", "Copper"], 4)]
header = ["@pack Test pack", "@about A few questions for the checker."]
def save(name, questions, head=header):
    lines = list(head)
    for q in questions:
        lines += [q[0], q[1]] + q[2] + [str(q[3]), "0", "0", ""]
    os.makedirs(f"{work}/{name}/packs")
    shutil.copy(bank, f"{work}/{name}/questions.txt")
    open(f"{work}/{name}/packs/{name}.txt", "wb").write(("\r\n".join(lines) + "\r\n").encode("cp437"))
def variant(k, question):
    return good[:k] + [question] + good[k + 1:]
save("good", good)
save("no_header", good, head=[])
save("long_line", variant(0, ("Which planet, the sixth from the Sun, has the large moon known as Titan?", "",
                               good[0][2], 1)))
save("reworded", variant(1, ("Which planet is nearest to the Sun?", "", ["Venus", "Mercury", "Mars", "Earth"], 2)))
save("word_giveaway", variant(2, ("In which sport is the Davis Cup played for?", "",
                                  ["Golf", "Squash", "Davis tennis", "Rugby"], 3)))
save("long_giveaway", variant(3, ("What does a plant take in from the air?", "",
                                  ["Neon", "Argon", "Xenon", "Carbon dioxide for its food"], 4)))
PY
while IFS='|' read -r pack fault; do
  if python3 "$check" --min 4 "$work/$pack/packs/$pack.txt" >"$work/$pack.out"; then
    [ -z "$fault" ] && continue
    fail "checker accepted the pack $pack.txt"
  fi
  [ -n "$fault" ] || fail "checker refused the pack $pack.txt: $(cat "$work/$pack.out")"
  grep -qF -- "$fault" "$work/$pack.out" ||
    fail "checker did not say '$fault' for the pack $pack.txt: $(cat "$work/$pack.out")"
done <<'CASES'
good|
no_header|a pack's line 1 must be '@pack ...'
long_line|question line 1 has 72 characters (at most 70)
reworded|nearly repeats question
word_giveaway|repeats 'davis...' of the question
long_giveaway|is far longer than the others
CASES

# The round trip through the bank tool.
tool="$build/fw_bank"
if [ ! -x "$tool" ]; then
  echo "fw_bank not built in $build: round trip not checked"
  exit 0
fi
"$tool" import "$bank" "$work/QUESTION.DAT" || fail "fw_bank import failed"
count=$(python3 -c "import sys; print(sum(1 for _ in range(0, len(open(sys.argv[1], 'rb').read().split(b'\r\n')) - 1, 10)))" "$bank")
size=$(stat -c %s "$work/QUESTION.DAT")
[ "$size" -eq $(( (count + 1) * 483 )) ] ||
  fail "QUESTION.DAT is $size bytes, expected $(( (count + 1) * 483 )) for $count questions"
"$tool" export "$work/QUESTION.DAT" "$work/back.txt" || fail "fw_bank export failed"
cmp "$bank" "$work/back.txt" || fail "exported bank differs from the shipped text"
echo "OK: $count questions imported and exported unchanged"
