// velk-man: writes a man page from a Markdown page (the build makes velk-batch.1 with it).
//   velk-man INPUT.md OUTPUT NAME SECTION SUMMARY SOURCE
#include <fstream>
#include <iostream>
#include <sstream>

#include "doc/man_page.h"

int main(int argc, char** argv) {
  if (argc != 7) {
    std::cerr << "usage: velk-man INPUT.md OUTPUT NAME SECTION SUMMARY SOURCE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "velk-man: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const velk::ManPageHeader header{argv[3], argv[4], argv[5], argv[6], "User Commands"};
  std::ofstream out(argv[2], std::ios::binary);
  out << velk::ManPageFromMarkdown(text.str(), header);
  out.close();
  if (!out) {
    std::cerr << "velk-man: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
