// A drop file the sysop describes: a map file (/DROPMAP:FILE) with one
// keyword for each line of the drop file, in order, says what each line
// holds. The map becomes a row of the layout table (door/drop_layouts.h)
// when the door starts, so a mapped file is read, checked and refused by
// the same reader as the kinds the door knows.
//
// A map is plain text, keywords in any letter case. Blank lines and
// comments (from "#" to the end of the line) do not stand for a line of
// the drop file; IGNORE does.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "door/drop_layouts.h"

struct DropMapKeyword {
  const char* keyword;
  const char* meaning;  // how the line is read, for the documentation
};

// The keywords a map may use, in the order the documentation lists them.
std::span<const DropMapKeyword> DropMapKeywords();

// The row `mapLines` (the map file's lines) describe. On a fault, false
// and `fault` says where and why ("line 4: ..." for the map's line 4).
bool DropRowFromMap(const std::vector<std::string>& mapLines, DropLayoutRow& row, std::string& fault);

// The most lines read from a map file: comments and blank lines included.
constexpr int kDropMapMostFileLines = 1000;

// The keywords for the documentation: the manual page's list (roff) and
// the sysop's guide's table (Markdown). The tests hold the documents to
// these texts.
std::string DropMapManList();
std::string DropMapGuideTable();
