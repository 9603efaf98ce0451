// Table names: the loader takes a file only under the one name its material has.
#include <gtest/gtest.h>

#include "tablebase/material.h"

namespace {

TEST(TablebaseNames, CanonicalNamesOnly) {
  // KNvKB is refused though KBvKN passes, as the stronger side comes first; KRQvK fails on piece
  // order within a side, and KQQQQQQvK has eight pieces.
  static const struct {
    const char* name;
    bool accepted;
  } cases[] = {
      {"KQvK", true},    {"KRvKB", true},   {"KBvKN", true},    {"KNvKP", true},   {"KPvKP", true},
      {"KQRvKQ", true},  {"KRRvKQ", true},  {"KQvKR", true},    {"KBBNvK", true},  {"KvK", false},
      {"KvKQ", false},   {"KNvKB", false},  {"KRQvK", false},   {"QKvK", false},   {"KQvKvK", false},
      {"KQK", false},    {"KQvKQQ", false}, {"KQXvK", false},   {"kqvk", false},   {"KQQQQQQvK", false},
  };
  for (const auto& c : cases) {
    Material m;
    std::string why;
    EXPECT_EQ(ParseTableName(c.name, &m, &why), c.accepted) << c.name << ": " << why;
    if (c.accepted) {
      // Writing the name back from the parsed material must give the same text, so two accepted
      // names cannot share one material.
      EXPECT_EQ(MaterialName(m), c.name);
    }
  }
}

TEST(TablebaseNames, KeysOfBothColourOrders) {
  Material m;
  std::string why;
  ASSERT_TRUE(ParseTableName("KRPvKN", &m, &why));
  const uint64_t key = MaterialKey(m);
  EXPECT_EQ(FlippedMaterialKey(key), MaterialKey(FlippedMaterial(m)));
  // KRPvKN differs between the sides, so a flip that returned its input would fail here.
  EXPECT_NE(FlippedMaterialKey(key), key);
  // With one bishop each, swapping colours gives the same material, so the key must be its own
  // flip.
  ASSERT_TRUE(ParseTableName("KBvKB", &m, &why));
  EXPECT_EQ(FlippedMaterialKey(MaterialKey(m)), MaterialKey(m));
}

}  // namespace
