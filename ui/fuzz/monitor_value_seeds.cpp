// Writes the seeds of the monitor-value fuzz target into the folder given:
// key bases as UTF-16 bytes, terminated, unterminated, empty, and one that
// fills the 520 bytes without its end.
#include <fstream>
#include <string>

namespace {

void WriteSeed(const std::string& folder, const char* name, const std::u16string& text, bool terminated) {
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(text.data()),
            static_cast<std::streamsize>((text.size() + (terminated ? 1 : 0)) * sizeof(char16_t)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  WriteSeed(folder, "seeded", u"Software\\Fuzz\\Base", true);
  WriteSeed(folder, "unterminated", u"Software\\Fuzz\\Base", false);
  WriteSeed(folder, "missing_key", u"Software\\Fuzz\\Other", true);
  WriteSeed(folder, "empty", u"", true);
  WriteSeed(folder, "full", std::u16string(260, u'A'), false);
  return 0;
}
