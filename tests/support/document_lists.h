// Documents that carry a list the code also makes (the manual page's and
// the sysop's guide's tables): the text between two marker lines must be
// the code's list, byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct DocumentList {
  const char* file;  // below the source tree
  const char* begin;
  const char* end;
  std::string list;
};

// `what` names the list in the failure messages ("drop-file kinds").
inline void ExpectDocumentsList(const std::vector<DocumentList>& documents, const std::string& what) {
  for (const DocumentList& d : documents) {
    std::ifstream in(std::string(FW_SOURCE_DIR) + "/" + d.file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t begin = text.find(d.begin);
    size_t end = text.find(d.end);
    ASSERT_NE(begin, std::string::npos) << d.file << " has no list of " << what;
    ASSERT_NE(end, std::string::npos) << d.file;
    begin += std::string(d.begin).size();
    EXPECT_EQ(text.substr(begin, end - begin), d.list) << d.file << " must list the " << what << " as above";
  }
}
