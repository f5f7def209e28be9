#!/usr/bin/env python3
"""Checks the question text files we ship: the starter bank
content/questions.txt and the question packs content/packs/*.txt.

The door's importer is forgiving (a short block or a stray line still reads
as a question), so a broken file would not fail loudly there; this check
does. For each file it verifies: CR LF line ends and nothing else, blocks of
ten lines, printable ASCII and the CP437 accented letters only (a file saved
as UTF-8 shows up as stray box-drawing bytes), line lengths (75 characters in
the starter bank; in a pack at most 70 for a question line and 60 for an
answer, so that every line also fits the play screen's frame), a non-empty
first question line and four distinct non-empty answers, a right answer of 1
to 4, counters of 0, an empty separator line, at least the minimum count, and
right answers spread evenly over A to D, both in the whole file and within
each run of 40 questions (the door serves questions in bank order, so a run
with most answers on one letter is a pattern a caller learns). A pack starts
with its two header lines, "@pack NAME" and "@about ONE LINE".

Give-aways, per question: a right answer that repeats a significant word of
its question when no wrong answer does, and a right answer far longer than
every wrong one; per file: the right answer being the longest of the four in
more than a third of the questions (chance gives a quarter).

Across all the files checked together: the same question twice, and near
duplicates (two questions with the same right answer whose significant words
are mostly the same, or any two whose significant words are almost all the
same).

Usage: check_questions.py [--min N] FILE...
       check_questions.py --all [CONTENT_DIR]
--all checks the starter bank and every pack of CONTENT_DIR (default: the
content directory beside this script) together. A FILE under a packs
directory is checked as a pack, and against the starter bank and the other
packs for duplicates. Exit code 0 when every file passes, 1 with one line
per fault otherwise.
"""
import os
import re
import sys

LINES_PER_BLOCK = 10
RUN = 40
BANK_TEXT = 75
PACK_QUESTION = 70
PACK_ANSWER = 60
PACK_HEADER = ("@pack ", "@about ")
ABOUT_TEXT = 70
# The accented letters of code page 437 (80h-A5h less the currency signs and
# the florin at 9Bh-9Fh): the only bytes above 7Fh a question may hold.
CP437_LETTERS = set(range(0x80, 0x9B)) | set(range(0xA0, 0xA6))
# Words too common to tell two questions apart or to give an answer away.
STOPWORDS = set("""
a an the of in on at to for from by with and or as is are was were be been being it its this
that these those which what who whom whose where when why how than then there their they them
his her he she him you your we our i me my not no do does did done has have had can could would
should will shall may might must into onto over under after before about also only one two three
many most more much some any each every all such so very called known name named first last
city country word people place part year years made make makes type kind often usually famous
""".split())
# Near duplicates: share of significant words two questions have in common.
NEAR_SAME_ANSWER = 0.5
NEAR_ANY = 0.85
# Give-aways: the right answer this much longer than every wrong one, and
# the share of questions whose right answer is the longest of the four.
LONG_FACTOR = 2.0
LONG_EXTRA = 12
LONGEST_SHARE = 1 / 3


class Question:
    def __init__(self, where, line1, line2, answers, correct):
        self.where = where
        self.text = (line1 + " " + line2).strip()
        self.answers = answers
        self.correct = correct
        self.words = significant_words(self.text)
        right = answers[int(correct) - 1] if correct in ("1", "2", "3", "4") else ""
        self.right = normal(right)


def normal(text):
    return " ".join(text.lower().split())


def stem(word):
    return word[:6]


def significant_words(text):
    """The words that carry a text's meaning, cut to a common stem; numbers
    and symbols count whatever their length ("the symbol *" is not "the
    symbol &")."""
    words = set()
    for token in re.findall(r"[a-z]+|[0-9]+|[^\sa-z0-9'\",.?!()-]", text.lower()):
        if token.isalpha():
            if len(token) >= 3 and token not in STOPWORDS:
                words.add(stem(token))
        else:
            words.add(token)
    return words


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
    # Checked as text from here on: the bytes' CP437 letters as letters.
    return [line.encode("latin-1").decode("cp437") for line in lines]


def read_header(lines, faults):
    """The pack's header lines; returns how many lines they take."""
    for at, prefix in enumerate(PACK_HEADER):
        if at >= len(lines) or not lines[at].startswith(prefix) or not lines[at][len(prefix):].strip():
            faults.append(f"line {at + 1}: a pack's line {at + 1} must be '{prefix}...'")
            return 0
    if len(lines[1]) - len(PACK_HEADER[1]) > ABOUT_TEXT:
        faults.append(f"line 2: the pack's description is over {ABOUT_TEXT} characters")
    return len(PACK_HEADER)


def check_block(where, block, limits, faults):
    line1, line2 = block[0], block[1]
    answers = block[2:6]
    correct, right, wrong, separator = block[6], block[7], block[8], block[9]
    question_limit, answer_limit = limits
    if not line1.strip():
        faults.append(f"{where}: first question line is empty")
    texts = [("question line 1", line1, question_limit), ("question line 2", line2, question_limit)]
    texts += [(f"answer {'ABCD'[k]}", a, answer_limit) for k, a in enumerate(answers)]
    for name, text, limit in texts:
        if len(text) > limit:
            faults.append(f"{where}: {name} has {len(text)} characters (at most {limit})")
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
    return Question(where, line1, line2, answers, correct)


def giveaway_faults(question, faults):
    """The right answer standing out: by a word of the question, or by length."""
    if question.correct not in ("1", "2", "3", "4"):
        return False
    k = int(question.correct) - 1
    right = question.answers[k]
    wrong = [a for i, a in enumerate(question.answers) if i != k]
    shared = significant_words(right) & question.words
    for word in sorted(shared):
        if not any(word in significant_words(a) for a in wrong):
            faults.append(f"{question.where}: the right answer '{right}' repeats '{word}...' of the question")
            break
    longest_wrong = max(len(a) for a in wrong)
    if len(right) >= LONG_FACTOR * longest_wrong and len(right) - longest_wrong >= LONG_EXTRA:
        faults.append(f"{question.where}: the right answer '{right}' is far longer than the others")
    return all(len(right) > len(a) for a in wrong)


def spread_fault(tally):
    if max(tally.values()) - min(tally.values()) > 1:
        return ", ".join(f"{'ABCD'[int(k) - 1]} {v}" for k, v in tally.items())
    return None


def is_pack(path):
    return os.path.basename(os.path.dirname(os.path.abspath(path))) == "packs"


def check_file(path, minimum):
    """Checks one file alone: its faults, a summary and its questions."""
    faults = []
    pack = is_pack(path)
    with open(path, "rb") as handle:
        lines = read_lines(handle.read(), faults)
    first = read_header(lines, faults) if pack else 0
    body = lines[first:]
    if len(body) % LINES_PER_BLOCK:
        faults.append(f"{len(body)} lines of questions is not a whole number of {LINES_PER_BLOCK}-line blocks")
    limits = (PACK_QUESTION, PACK_ANSWER) if pack else (BANK_TEXT, BANK_TEXT)
    count = len(body) // LINES_PER_BLOCK
    questions = []
    tally = {"1": 0, "2": 0, "3": 0, "4": 0}
    run = dict(tally)
    longest = 0
    for index in range(count):
        start = first + index * LINES_PER_BLOCK
        where = f"question {index + 1} (line {start + 1})"
        question = check_block(where, lines[start:start + LINES_PER_BLOCK], limits, faults)
        questions.append(question)
        longest += giveaway_faults(question, faults)
        if question.correct in tally:
            tally[question.correct] += 1
            run[question.correct] += 1
        if (index + 1) % RUN == 0 or index + 1 == count:
            uneven = spread_fault(run)
            if uneven:
                faults.append(f"questions {index - sum(run.values()) + 2}-{index + 1}: right answers not "
                              f"spread evenly: {uneven}")
            run = dict.fromkeys(run, 0)
    if count < minimum:
        faults.append(f"{count} questions, fewer than {minimum}")
    uneven = spread_fault(tally)
    if uneven:
        faults.append("right answers not spread evenly: " + uneven)
    if count >= RUN and longest > LONGEST_SHARE * count:
        faults.append(f"the right answer is the longest of the four in {longest} of {count} questions "
                      f"(more than a third: the longest answer gives it away)")
    summary = f"{count} questions; right answers " + ", ".join(
        f"{'ABCD'[int(k) - 1]} {v}" for k, v in tally.items())
    return faults, summary, questions


def overlap(a, b):
    if not a or not b:
        return 0.0
    return len(a & b) / len(a | b)


def duplicate_faults(files):
    """Faults of questions that repeat one another, within and across files.
    `files` maps a file's name to its questions; a fault is reported with the
    file of the later question."""
    faults = {name: [] for name in files}
    seen_text = {}
    by_answer = {}
    by_word = {}
    for name, questions in files.items():
        for q in questions:
            key = normal(q.text)
            if key in seen_text:
                other_name, other = seen_text[key]
                faults[name].append(f"{q.where}: repeats {other.where} of {other_name}")
                continue
            seen_text[key] = (name, q)
            near = None
            for other_name, other in by_answer.get(q.right, []):
                if overlap(q.words, other.words) >= NEAR_SAME_ANSWER:
                    near = (other_name, other)
                    break
            if near is None:
                candidates = {}
                for word in q.words:
                    for entry in by_word.get(word, []):
                        candidates[id(entry[1])] = entry
                for other_name, other in candidates.values():
                    if overlap(q.words, other.words) >= NEAR_ANY:
                        near = (other_name, other)
                        break
            if near:
                faults[name].append(f"{q.where}: nearly repeats {near[1].where} of {near[0]} "
                                    f"('{q.text}' / '{near[1].text}')")
            by_answer.setdefault(q.right, []).append((name, q))
            for word in q.words:
                by_word.setdefault(word, []).append((name, q))
    return faults


def content_files(content):
    files = [os.path.join(content, "questions.txt")]
    packs = os.path.join(content, "packs")
    if os.path.isdir(packs):
        files += sorted(os.path.join(packs, f) for f in os.listdir(packs) if f.endswith(".txt"))
    return files


def main(argv):
    args = list(argv[1:])
    minimum = None
    if "--min" in args:
        at = args.index("--min")
        minimum = int(args[at + 1])
        del args[at:at + 2]
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
    if args[:1] == ["--all"]:
        if len(args) > 2:
            print(__doc__.strip().splitlines()[-9], file=sys.stderr)
            return 2
        checked = content_files(args[1] if len(args) == 2 else here)
        against = []
    else:
        if not args or any(a.startswith("--") for a in args):
            print("usage: check_questions.py [--min N] FILE... | --all [CONTENT_DIR]", file=sys.stderr)
            return 2
        checked = args
        # A pack is also held against the starter bank and its fellow packs.
        against = []
        for path in checked:
            if is_pack(path):
                content = os.path.dirname(os.path.dirname(os.path.abspath(path)))
                against += [f for f in content_files(content)
                            if os.path.exists(f) and os.path.abspath(f) not in map(os.path.abspath, checked)]
        against = sorted(set(against))
    results = {}
    every = {}
    for path in against + checked:
        least = minimum if minimum is not None else (250 if is_pack(path) else 300)
        results[path] = check_file(path, least)
        every[path] = results[path][2]
    duplicates = duplicate_faults(every)
    failed = False
    for path in checked:
        faults, summary, _ = results[path]
        faults = faults + duplicates[path]
        for fault in faults:
            print(f"{path}: {fault}")
        print(("FAIL: " if faults else "OK: ") + f"{path}: {summary}")
        failed = failed or bool(faults)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
