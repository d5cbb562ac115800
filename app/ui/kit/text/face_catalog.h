// The faces of the program's font families and of their fallbacks. Each family has a primary
// face (the first of its designed names that is installed, else a Noto or DejaVu family); a
// character the primary face lacks is drawn from the first face that has it in this order:
// the colour emoji face for emoji presentation; for symbols and punctuation the symbols
// family; then the Noto Sans families, the other Noto families and every other installed font
// in fontconfig's order of preference for the family. The choice is made per grapheme
// cluster, so a base and its marks, or an emoji sequence, come from one face.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <tbb/task_group.h>

#include "app/ui/kit/text/face.h"

namespace fotarium::app::ui::kit::text {

inline constexpr int family_slots = 6;
// The slot of the family whose face serves symbols and punctuation in the text families.
inline constexpr int symbols_slot = 3;

struct FamilySource {
  std::string path;  // the primary face's file
  int index = 0;     // its face in a collection file
  std::string name;  // the family fontconfig answered with
  int weight = 80;   // FC_WEIGHT_* of the family
  bool symbol_fallback = false;  // whether the symbols family stands behind it
};

class FaceCatalog {
 public:
  FaceCatalog();
  ~FaceCatalog();
  FaceCatalog(const FaceCatalog&) = delete;
  FaceCatalog& operator=(const FaceCatalog&) = delete;

  // Opens the primary faces and starts listing the fallbacks in the background; false with a
  // sentence when a primary face cannot be read.
  bool open(const std::array<FamilySource, family_slots>& families, std::string* error);
  bool opened() const { return opened_; }

  Face& face(FaceId id) { return *faces_[id]; }
  std::size_t face_count() const { return faces_.size(); }
  FaceId primary(int family) const { return primary_[static_cast<std::size_t>(family)]; }

  // The face for one grapheme cluster (its code points in order). `previous` is the face of the
  // cluster before it, kept for spaces and other invisible characters when it has them.
  FaceId face_for(int family, std::span<const char32_t> cluster, FaceId previous);

 private:
  struct Candidate {
    std::string path, family;
    int index = 0;
    const void* charset = nullptr;  // FcCharSet of the font, owned by the sorted set
    bool color = false;
    FaceId opened = 0xFFFF;
  };
  struct Fallbacks {
    std::shared_ptr<void> font_set;  // the FcFontSet that owns the candidates' character sets
    std::vector<Candidate> candidates;
    // The candidates each pass looks at, in the sorted order: colour faces, Noto Sans
    // families, Noto families, all.
    std::array<std::vector<std::uint32_t>, 4> passes;
  };
  Fallbacks& fallbacks(int family);
  FaceId open_candidate(Candidate& c);
  FaceId search(int family, std::span<const char32_t> cluster, bool emoji);
  // The face found before for a lone character, in a table for the common characters.
  FaceId known(int family, char32_t c) const;
  void remember(int family, char32_t c, FaceId face);
  static constexpr char32_t kFlatCharacters = 0x3000;
  bool covers(FaceId face, std::span<const char32_t> cluster) const;

  FT_Library library_ = nullptr;
  std::vector<std::unique_ptr<Face>> faces_;
  std::array<FaceId, family_slots> primary_{};
  std::array<FamilySource, family_slots> sources_;
  // The fallbacks are sorted on the data-parallel pool while the window opens; each task
  // fills its own slot of `sorted_` or `sort_failure_`, read once `sorting_` has been
  // waited for.
  tbb::task_group sorting_;
  std::array<std::shared_ptr<Fallbacks>, family_slots> sorted_;
  std::array<std::exception_ptr, family_slots> sort_failure_;
  std::array<std::shared_ptr<Fallbacks>, family_slots> fallbacks_;
  std::array<std::vector<FaceId>, family_slots> flat_;
  std::array<std::unordered_map<char32_t, FaceId>, family_slots> by_character_;
  bool opened_ = false;
};

}  // namespace fotarium::app::ui::kit::text
