// A temporary folder for tests, removed with everything in it at scope end.
#ifndef BRINDLEMARK_TESTS_TEMP_DIR_H_
#define BRINDLEMARK_TESTS_TEMP_DIR_H_

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace bm::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brindlemark-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// The folder, without a trailing "/".
  const std::string& path() const { return path_; }
  /// The folder with `relative` appended after a "/".
  std::string operator/(std::string_view relative) const {
    return path_ + "/" + std::string(relative);
  }

  /// Writes `bytes` to `relative`, creating the folders on the way.
  void Write(std::string_view relative, std::string_view bytes) const {
    const std::filesystem::path file = *this / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  /// The bytes of `relative`, or "<missing>" when it cannot be read.
  std::string Read(std::string_view relative) const {
    std::ifstream in(*this / relative, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void MakeDir(std::string_view relative) const {
    std::filesystem::create_directories(*this / relative);
  }
  bool Exists(std::string_view relative) const {
    return std::filesystem::exists(std::filesystem::symlink_status(*this / relative));
  }

 private:
  std::string path_;
};

}  // namespace bm::testing

#endif  // BRINDLEMARK_TESTS_TEMP_DIR_H_
