// SHA-256 on the FIPS 180 examples, on lengths around the padding boundary, fed in pieces, and
// over a file.
#include "util/sha256.h"

#include <gtest/gtest.h>

#include <random>

#include "test_support.h"

namespace velk {
namespace {

TEST(Sha256, KnownDigests) {
  struct Case {
    std::string input;
    const char* hex;
  };
  const Case cases[] = {
      // FIPS 180 examples.
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlm"
       "nopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // Around the padding boundary: the length still fits into the last block (55), just does
      // not (56), one block exactly (64) and beyond.
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
      {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
      {std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sha256Hex(c.input), c.hex) << c.input.size() << " bytes";
}

TEST(Sha256, PiecesOfAnySizeGiveTheWholeDigest) {
  const uint64_t seed = testing::TestSeed();
  std::mt19937_64 rng(seed);
  for (int round = 0; round < 50; ++round) {
    std::string bytes(rng() % 400, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    Sha256 h;
    for (size_t at = 0; at < bytes.size();) {
      const size_t piece = std::min<size_t>(rng() % 70, bytes.size() - at);
      h.Update(bytes.data() + at, piece);
      at += piece;
    }
    ASSERT_EQ(ToHex(h.Finish()), Sha256Hex(bytes)) << "seed " << seed << ", round " << round;
  }
}

TEST(Sha256, FileDigestAndUnreadableFile) {
  testing::ScratchDir dir;
  // Larger than one read chunk, with CR LF and NUL bytes kept as they are.
  std::string bytes;
  for (int k = 0; k < 70000; ++k) bytes += static_cast<char>(k % 251);
  bytes += "\r\n";
  bytes += '\0';
  testing::WriteFile(dir.File("data.txt"), bytes);
  EXPECT_EQ(FileSha256Hex(dir.File("data.txt")), Sha256Hex(bytes));
  EXPECT_EQ(FileSha256Hex(dir.File("missing.txt")), std::nullopt);
}

}  // namespace
}  // namespace velk
