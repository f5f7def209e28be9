#!/usr/bin/env python3
"""Checks the layout of a question text file such as content/questions.txt.

The door's importer is forgiving (a short block or a stray line still reads
as a question), so a broken starter bank would not fail loudly there; this
check does. It verifies: CR LF line ends and nothing else, blocks of ten
lines, printable ASCII and the CP437 accented letters only (a file saved
as UTF-8 shows up as stray box-drawing bytes), question and answer lines of
at most 75 characters, a non-empty first question line and four distinct
non-empty answers, a right answer of 1 to 4, counters of 0, an empty
separator line, no repeated question, at least the minimum count, and right
answers spread evenly over A to D, both in the whole file and within each
run of 40 questions (the door serves questions in bank order, so a run with
most answers on one letter is a pattern a caller learns).

Usage: check_questions.py FILE [--min N]
Exit code 0 when the file passes, 1 with one line per fault otherwise.
"""
import sys

LINES_PER_BLOCK = 10
MAX_TEXT = 75
RUN = 40
# The accented letters of code page 437 (80h-A5h less the currency signs and
# the florin at 9Bh-9Fh): the only bytes above 7Fh a question may hold.
CP437_LETTERS = set(range(0x80, 0x9B)) | set(range(0xA0, 0xA6))


def read_lines(data, faults):
    if b"\x1a" in data:
        faults.append("file holds a Ctrl-Z, which ends the file early for the importer")
    text = data.decode("latin-1")
    if not text.endswith("\r\n"):
        faults.append("file does not end with CR LF")
    lines = text.split("\r\n")
    if lines and lines[-1] == "":
        lines.pop()
    for number, line in enumerate(lines, 1):
        if "\r" in line or "\n" in line:
            faults.append(f"line {number}: lone CR or LF (every line must end with CR LF)")
        bad = [ch for ch in line if not (" " <= ch <= "~" or ord(ch) in CP437_LETTERS)]
        if bad:
            shown = " ".join(f"{ord(ch):02X}h ({bytes([ord(ch)]).decode('cp437')})" for ch in bad)
            faults.append(f"line {number}: bytes that are not printable ASCII or a CP437 letter: {shown}")
    return lines


def check_block(index, block, faults, seen):
    where = f"question {index} (line {(index - 1) * LINES_PER_BLOCK + 1})"
    line1, line2 = block[0], block[1]
    answers = block[2:6]
    correct, right, wrong, separator = block[6], block[7], block[8], block[9]
    if not line1.strip():
        faults.append(f"{where}: first question line is empty")
    for name, text in [("question line 1", line1), ("question line 2", line2)] + [
        (f"answer {'ABCD'[k]}", a) for k, a in enumerate(answers)
    ]:
        if len(text) > MAX_TEXT:
            faults.append(f"{where}: {name} has {len(text)} characters (at most {MAX_TEXT})")
        if text != text.strip():
            faults.append(f"{where}: {name} has leading or trailing blanks")
    if any(not a.strip() for a in answers):
        faults.append(f"{where}: an answer is empty")
    if len({a.strip().lower() for a in answers}) != 4:
        faults.append(f"{where}: two answers are the same")
    if correct not in ("1", "2", "3", "4"):
        faults.append(f"{where}: right answer line is {correct!r}, not 1 to 4")
    for name, value in (("times right", right), ("times wrong", wrong)):
        if value != "0":
            faults.append(f"{where}: {name} is {value!r}; shipped questions start at 0")
    if separator != "":
        faults.append(f"{where}: separator line is not empty")
    key = (line1 + " " + line2).strip().lower(), tuple(sorted(a.lower() for a in answers))
    if key in seen:
        faults.append(f"{where}: repeats question {seen[key]}")
    seen.setdefault(key, index)
    return correct


def spread_fault(tally):
    if max(tally.values()) - min(tally.values()) > 1:
        return ", ".join(f"{'ABCD'[int(k) - 1]} {v}" for k, v in tally.items())
    return None


def check(path, minimum):
    faults = []
    with open(path, "rb") as handle:
        lines = read_lines(handle.read(), faults)
    if len(lines) % LINES_PER_BLOCK:
        faults.append(f"{len(lines)} lines is not a whole number of {LINES_PER_BLOCK}-line blocks")
    count = len(lines) // LINES_PER_BLOCK
    seen = {}
    tally = {"1": 0, "2": 0, "3": 0, "4": 0}
    run = dict(tally)
    for index in range(count):
        block = lines[index * LINES_PER_BLOCK:(index + 1) * LINES_PER_BLOCK]
        correct = check_block(index + 1, block, faults, seen)
        if correct in tally:
            tally[correct] += 1
            run[correct] += 1
        if (index + 1) % RUN == 0:
            uneven = spread_fault(run)
            if uneven:
                faults.append(f"questions {index + 2 - RUN}-{index + 1}: right answers not "
                              f"spread evenly: {uneven}")
            run = dict.fromkeys(run, 0)
    if count < minimum:
        faults.append(f"{count} questions, fewer than {minimum}")
    uneven = spread_fault(tally)
    if uneven:
        faults.append("right answers not spread evenly: " + uneven)
    summary = f"{count} questions; right answers " + ", ".join(
        f"{'ABCD'[int(k) - 1]} {v}" for k, v in tally.items())
    return faults, summary


def main(argv):
    args = list(argv[1:])
    minimum = 300
    if "--min" in args:
        at = args.index("--min")
        minimum = int(args[at + 1])
        del args[at:at + 2]
    if len(args) != 1:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    faults, summary = check(args[0], minimum)
    for fault in faults:
        print(fault)
    print(("FAIL: " if faults else "OK: ") + summary)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
