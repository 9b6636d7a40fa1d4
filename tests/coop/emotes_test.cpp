// Team emotes: labels, one ping marker per member with its pulse and fade, speech bubbles
// reused per climber, and the toast of a call for help.
#include "coop/emotes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/juice.h"
#include "engine/render/material.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/text/label_3d.h"
#include "tests/coop/team_rules_fixture.h"
#include "tests/support/expect_vec_near.h"

namespace tez::test {
namespace {

using eng::Color;
using eng::Vector3;

// Gives -1 when the part is null, is no mesh or has no material. No real alpha is negative, so a
// missing part fails the comparison instead of crashing the test.
float alpha_of(const eng::Node* part) {
  const auto* mi = dynamic_cast<const eng::MeshInstance3D*>(part);
  return mi && mi->material() ? mi->material()->param_color("albedo").a : -1.0f;
}

// Counts direct children only. rfind with start 0 can match nowhere but at the front of the name,
// so "Ping" counts both "Ping0" and "Ping1".
int markers_named(const Emotes& e, const std::string& prefix) {
  int n = 0;
  for (const auto& c : e.children()) n += c->name().rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

// Moves the whole tree on by n * dt seconds in equal steps, so effects that depend on elapsed time
// run just as they would over n drawn frames.
void frames(RulesScene& r, int n, double dt) {
  for (int i = 0; i < n; ++i) r.s.scene.tree.frame(dt);
}

// SMART, NONE and the out-of-range 7 share one fallback text, so label_of must accept any number.
TEST(EmotesTest, LabelsOfTheKinds) {
  const struct {
    int kind;
    const char* want;
  } cases[] = {{Emotes::PING, "Метка «Сюда!»"}, {Emotes::WAVE, "Помахать"}, {Emotes::HELP, "«Держи меня!»"},
               {Emotes::SMART, "Сигнал"},      {7, "Сигнал"},            {Emotes::NONE, "Сигнал"}};
  for (const auto& c : cases) EXPECT_EQ(Emotes::label_of(c.kind), c.want) << c.kind;
}

TEST(EmotesTest, AMembersSecondPingReplacesItsMarkerAndOthersPingsStay) {
  RulesScene r(2);
  // Juice has to be in the tree before the first ping, since that ping's sparks are counted in its
  // slots below.
  Juice* juice = r.s.scene.root()->make_child<Juice>();
  Emotes& e = *r.team().emotes;
  r.at(0).emoted.emit(Emotes::PING, Vector3(1, 2, -3));
  eng::Node3D* first = e.marker(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name(), "Ping0");
  EXPECT_VEC_NEAR(first->global_position(), Vector3(1, 2, -3), 1e-5f);
  for (const char* part : {"Dot", "Ring", "Beam", "Label"}) EXPECT_NE(first->find_child(part), nullptr) << part;
  const auto* label = dynamic_cast<const eng::Label3D*>(first->find_child("Label"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "▼ Аня");
  EXPECT_TRUE(label->no_depth_test);
  EXPECT_EQ(label->color, Team::color_of(0).lerp(Color(1, 1, 1), 0.3f));
  const auto* beam = dynamic_cast<const eng::MeshInstance3D*>(first->find_child("Beam"));
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(beam->material()->blend, eng::Material::Blend::ADDITIVE);
  EXPECT_FALSE(beam->material()->depth_test);
  EXPECT_FLOAT_EQ(alpha_of(beam), 0.45f);
  // A slot counts as a live spark only while its life is above zero.
  int sparks = 0;
  for (const Juice::Spark& s : juice->spark_slots()) sparks += s.life > 0.0f ? 1 : 0;
  EXPECT_EQ(sparks, 14);

  // The second ping destroys this node, so the raw pointer must not be used after it; the handle
  // can still be asked whether the node lives.
  const eng::Handle<eng::Node3D> old(first);
  r.at(0).emoted.emit(Emotes::PING, Vector3(4, 2, -3));
  EXPECT_FALSE(old.is_valid()) << "the older marker is gone at once";
  ASSERT_NE(e.marker(0), nullptr);
  EXPECT_EQ(e.marker(0)->name(), "Ping0");
  EXPECT_VEC_NEAR(e.marker(0)->global_position(), Vector3(4, 2, -3), 1e-5f);

  r.at(1).emoted.emit(Emotes::PING, Vector3(0, 1, -5));
  ASSERT_NE(e.marker(1), nullptr);
  EXPECT_EQ(e.marker(1)->name(), "Ping1");
  // Three pings leave two markers, because member 0's second took the place of its first, while
  // the statistic still counts both.
  EXPECT_EQ(markers_named(e, "Ping"), 2);
  EXPECT_EQ(r.team().pstats[0]["pings"], 2.0);
}

// The checks follow one marker through 24 frames of 0.25 s. That step is exact in binary, so the
// sum reaches 6.0 without rounding.
TEST(EmotesTest, APingPulsesFadesOverItsLastSecondAndIsGoneAtSixSeconds) {
  RulesScene r(1);
  Emotes& e = *r.team().emotes;
  r.at(0).emoted.emit(Emotes::PING, Vector3(0, 1, -4));
  const eng::Handle<eng::Node3D> m(e.marker(0));
  frames(r, 2, 0.25);  // 0.5 s: the ring has widened 0.5 / 1.1 of its way
  const auto* ring = dynamic_cast<const eng::Node3D*>(m->find_child("Ring"));
  // k is about 0.455, which puts the ring's scale near 1.19 and its alpha near 0.49. The beam has
  // not begun to fade and keeps its full 0.45.
  const float k = 0.5f / 1.1f;
  EXPECT_NEAR(ring->scale().x, 0.6f + 1.3f * k, 1e-4f);
  EXPECT_NEAR(alpha_of(ring), (1.0f - k) * 0.9f, 1e-4f);
  EXPECT_NEAR(alpha_of(m->find_child("Beam")), 0.45f, 1e-5f);

  frames(r, 20, 0.25);  // 5.5 s
  ASSERT_TRUE(m.is_valid());
  // The fade runs from 5 s to 6 s, so at 5.5 s half is left: 0.45 * 0.5 = 0.225.
  EXPECT_NEAR(alpha_of(m->find_child("Beam")), 0.225f, 1e-4f) << "half its alpha";
  EXPECT_NEAR(dynamic_cast<const eng::Label3D*>(m->find_child("Label"))->alpha, 0.5f, 1e-4f);
  EXPECT_NEAR(m->scale().x, 1.0f + 0.08f * std::sin(9.0f * 5.5f), 1e-4f);
  frames(r, 2, 0.25);  // 6.0 s
  EXPECT_FALSE(m.is_valid());
  EXPECT_EQ(e.marker(0), nullptr);
  EXPECT_EQ(markers_named(e, "Ping"), 0);
}

TEST(EmotesTest, ABubbleIsReusedGrowsAndALoudOneIsLargerAndShakes) {
  RulesScene r(2);
  Emotes& e = *r.team().emotes;
  Climber& a = r.at(0);
  a.emoted.emit(Emotes::WAVE, a.global_position());
  eng::Label3D* bubble = e.bubble_of(&a);
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->parent(), &a);
  EXPECT_EQ(bubble->name(), "EmoteBubble");
  EXPECT_EQ(bubble->text, "«Эге-гей!»");
  EXPECT_EQ(bubble->font_size, 34.0f);
  EXPECT_EQ(bubble->color, Team::color_of(0).lerp(Color(1, 1, 1), 0.35f));
  // Read before any frame has run, so this is the size the bubble starts from.
  EXPECT_NEAR(bubble->scale().x, 0.4f, 1e-5f);
  // The overshoot lies somewhere within these 0.24 s, so the scale is sampled after every frame
  // and the largest kept.
  float largest = 0.0f;
  for (int i = 0; i < 12; ++i) {
    frames(r, 1, 0.02);
    largest = std::max(largest, bubble->scale().x);
  }
  EXPECT_GT(largest, 1.02f) << "grows past its size and settles back";
  EXPECT_NEAR(bubble->scale().x, 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(bubble->position().x, 0.0f) << "a quiet bubble keeps still";

  a.emoted.emit(Emotes::HELP, a.global_position());
  EXPECT_EQ(e.bubble_of(&a), bubble) << "one bubble per climber";
  EXPECT_EQ(bubble->text, "«Держи меня!»");
  EXPECT_EQ(bubble->font_size, 40.0f);
  EXPECT_EQ(bubble->color, Color(1.0f, 0.42f, 0.36f));
  // The shake is measured from the new call: 0.015 * sin(2.0) is about 0.0136. A clock still
  // running from the wave would stand at 0.29 s and give another offset.
  frames(r, 1, 0.05);
  EXPECT_NEAR(bubble->position().x, 0.015f * std::sin(40.0f * 0.05f), 1e-5f);
  EXPECT_FLOAT_EQ(bubble->position().y, 1.42f);

  frames(r, 42, 0.05);  // 2.15 s
  EXPECT_TRUE(bubble->is_visible());
  EXPECT_NEAR(bubble->alpha, 0.9f, 1e-3f);
  frames(r, 9, 0.05);  // 2.6 s
  EXPECT_FALSE(bubble->is_visible());
  EXPECT_EQ(bubble->parent(), &a) << "kept hidden on its climber";
}

TEST(EmotesTest, ACallForHelpToastsUnlessItIsOnesOwnInATeamOfOne) {
  // Only the first row is silent. The second drops primary and the third adds a member, and either
  // is enough for a toast; the fourth shows that authority makes no difference.
  const struct {
    int members;
    bool primary;
    bool authority;
    bool toast;
  } cases[] = {
      {1, true, true, false},
      {1, false, true, true},
      {2, true, true, true},
      {2, true, false, true},
  };
  for (const auto& c : cases) {
    // A fresh scene for each row keeps an earlier row's toast out of the recorded list.
    RulesScene r(c.members, c.authority);
    r.at(0).is_primary = c.primary;
    r.at(0).emoted.emit(Emotes::HELP, Vector3(0));
    const std::vector<std::string> want =
        c.toast ? std::vector<std::string>{"Аня: «Держи меня!»|2.2"} : std::vector<std::string>{};
    EXPECT_EQ(r.hud->said, want) << c.members << " " << c.primary << " " << c.authority;
    EXPECT_TRUE(r.net->said.empty()) << "each peer raises it for itself";
  }
}

}  // namespace
}  // namespace tez::test
