/*
 * Turns raw finger touches into climbing input and draws the on-screen stick, the buttons and the
 * aiming reticle. A press is sorted once into a button, the stick or the camera, and the finger
 * keeps that role until it lifts, slides off its button or the controls are reset. Drags and lifts
 * are then looked up by finger index in the shared finger list, and their results go to the bound
 * TouchInput or to the camera rig. The per-frame update binds those objects from the local input
 * source and moves the button glows, which set opacity, drawn size and hit size alike. Drawing
 * only reads this state, and every length is scaled by one factor taken from the screen height.
 */
#include "ui/touch_controls.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/touch_mode.h"
#include "engine/core/math_funcs.h"
#include "engine/input/input.h"
#include "engine/render/camera_3d.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/font_service.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_layer.h"
#include "player/climber.h"
#include "player/i_belay_rope.h"
#include "player/input/local_input_source.h"
#include "player/orbit_camera.h"
#include "ui/hud_text.h"
#include "ui/i_hud_hit_test.h"
#include "ui/i_hud_modes.h"

namespace tez {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr eng::Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr eng::Color SHADOW{0.0f, 0.0f, 0.0f, 0.28f};
constexpr eng::Color HALO{1.0f, 0.96f, 0.62f, 1.0f};
constexpr eng::Color LOCK_GOLD{1.0f, 0.86f, 0.3f, 1.0f};
constexpr eng::Color LOCK_GREY{0.85f, 0.85f, 0.9f, 1.0f};
constexpr eng::Color CHALK_TEXT{0.2f, 0.08f, 0.3f, 1.0f};
constexpr eng::Color KNOB{0.96f, 0.96f, 0.98f, 1.0f};

float length(const eng::Vector2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The id is used directly as an index, so the table has to stay ordered by button id.
const TouchControls::ButtonSpec& spec(int id) { return TouchControls::BUTTONS[std::size_t(id)]; }

// The size factor of a button for its glow: the small ones swell while wanted.
float size_factor(int id, float glow) {
  // From 0.9 at rest to 1.0 at full glow.
  if (id == TouchInput::STEP) return 0.9f + 0.1f * glow;
  // From 0.82 at rest to 1.22 at full glow; a glow of 0.5 gives 1.02.
  if (id == TouchInput::CHALK || id == TouchInput::CLIP) return 0.82f + 0.4f * glow;
  return 1.0f;
}

// Answers false while no TouchInput is bound.
bool hand_latched(const TouchInput* touch, int side) { return touch && touch->latch[std::size_t(side)]; }

}  // namespace

TouchControls::TouchControls(std::string name) : eng::Control(std::move(name)) {
  // The control spans the whole screen, so it must let pointer events through to what lies under
  // it; touches arrive by the input consumer instead.
  mouse_filter = MouseFilter::IGNORE;
  set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
}

TouchControls::~TouchControls() = default;

void TouchControls::_ready() {
  // Must come before the visibility is worked out below, which reads the mode.
  TouchMode::init_default();
  add_to_group(TouchMode::LISTENERS);
  set_process(true);
  if (auto* input = tree()->service<eng::Input>())
    _consumer = input->add_consumer([this](const eng::InputEvent& e) { return _on_event(e); },
                                    eng::Input::INTERFACE_ORDER - 1, this);
  _refresh_visible();
}

void TouchControls::_exit_tree() {
  // An id of 0 means nothing is registered. The callback holds a bare pointer to this object, so
  // it is taken back here, while the tree can still be asked for the input service.
  if (_consumer != 0)
    if (auto* input = tree()->service<eng::Input>()) input->remove_consumer(_consumer);
  _consumer = 0;
  eng::Control::_exit_tree();
}

// --- modes -------------------------------------------------------------------------------------

void TouchControls::set_suspended(bool on) {
  // Setting the same value again must not drop the fingers that are down.
  if (on == _suspended) return;
  _suspended = on;
  _refresh_visible();
  _release_all();
}

// The argument is ignored: visibility is worked out from the global mode, together with
// suspension.
void TouchControls::on_touch_mode_changed(bool /*on*/) {
  _refresh_visible();
  _release_all();
}

void TouchControls::_refresh_visible() { set_visible(TouchMode::enabled() && !_suspended); }

// Forgets the fingers and lets go of what they held. A finger still on the glass is unknown
// afterwards, so its drags and its lift do nothing until it is pressed anew; without this a button
// could stay held, or the stick stay tilted, while the controls are hidden.
void TouchControls::_release_all() {
  TouchInput* t = touch.get();
  for (const Finger& f : _fingers)
    if (f.role == Role::BUTTON && t) t->release(f.button);
  _fingers.clear();
  _stick_finger = -1;
  _pinch = 0.0f;
  if (t) t->stick = eng::Vector2(0.0f);
}

bool TouchControls::_finale() const {
  // The cast gives null for a missing overlay as well as for one without this interface, and both
  // count as no finale.
  const auto* modes = dynamic_cast<const IHudModes*>(hud.get());
  return modes && modes->is_finale();
}

bool TouchControls::_over_ui(const eng::Vector2& p) const {
  const auto* hit = dynamic_cast<const IHudHitTest*>(hud.get());
  return hit && hit->is_over_ui(p);
}

// Fills the three handles from the local input source, and runs again whenever the touch input or
// the climber is gone. It is called both per visible frame and on a press, so a touch that comes
// before the first update still finds its target.
void TouchControls::_bind() {
  if (touch && climber) return;
  if (!is_inside_tree()) return;
  auto* source = dynamic_cast<LocalInputSource*>(tree()->first_node_in_group(LocalInputSource::GROUP));
  if (!source || !source->touch) return;
  touch = eng::Handle<TouchInput>(source->touch.get());
  climber = source->touch->climber;
  camera_rig = source->touch->camera_rig;
}

// --- layout ------------------------------------------------------------------------------------

float TouchControls::scale_for(float screen_height) {
  return std::clamp(screen_height / DESIGN_HEIGHT, MIN_SCALE, MAX_SCALE);
}

// Prefers the size of the layer the control sits in and falls back to its own size outside one.
// Hit tests and drawing both use it, so they agree on where things are.
eng::Vector2 TouchControls::screen_size() const {
  if (const eng::UiLayer* l = layer()) return l->size();
  return size();
}

float TouchControls::layout_scale() const { return scale_for(screen_size().y); }

eng::Vector2 TouchControls::button_centre(int id) const {
  const float s = layout_scale();
  // Offsets count from the bottom right corner: with a scale of 0.5, an offset of (200, 100) puts
  // the centre 100 px left of the right edge and 50 px above the bottom.
  return screen_size() - spec(id).from_corner * s;
}

float TouchControls::drawn_radius(int id) const {
  // Includes the glow, so a small button that swells is also easier to hit.
  return spec(id).radius * layout_scale() * size_factor(id, _glow[std::size_t(id)]);
}

// Hit circles are larger than the drawn ones by HIT_GROW and may overlap, so the nearest centre
// wins; at equal distance the earlier table entry stays. Answers -1 when no button is hit.
int TouchControls::button_at(const eng::Vector2& p) const {
  int best = -1;
  float best_d = 0.0f;
  for (const ButtonSpec& b : BUTTONS) {
    const float d = length(p - button_centre(b.id));
    if (d > drawn_radius(b.id) * HIT_GROW) continue;
    if (best < 0 || d < best_d) {
      best = b.id;
      best_d = d;
    }
  }
  return best;
}

// --- fingers -----------------------------------------------------------------------------------

std::optional<TouchControls::Role> TouchControls::finger_role(int index) const {
  for (const Finger& f : _fingers)
    if (f.index == index) return f.role;
  return std::nullopt;
}

TouchControls::Finger* TouchControls::_finger(int index) {
  for (Finger& f : _fingers)
    if (f.index == index) return &f;
  return nullptr;
}

// The distance between the first two camera fingers in the order they were pressed, or 0 with
// fewer than two. A third camera finger does not count.
float TouchControls::_camera_pinch() const {
  const Finger* first = nullptr;
  for (const Finger& f : _fingers) {
    if (f.role != Role::CAMERA) continue;
    if (!first) {
      first = &f;
      continue;
    }
    return length(f.point - first->point);
  }
  return 0.0f;
}

bool TouchControls::_on_event(const eng::InputEvent& event) {
  // While suspended or out of touch mode even lifts are skipped, which is harmless to the finger
  // list because both changes have already emptied it.
  if (!event.is_touch() || !TouchMode::enabled() || _suspended) return false;
  if (event.kind == eng::InputEvent::Kind::TOUCH) {
    if (event.pressed) {
      _touch_down(event.finger, event.position);
    } else {
      _touch_up(event.finger);
    }
  } else {
    _drag(event.finger, event.position, event.relative);
  }
  return false;  // the interface and the scene still see every touch
}

void TouchControls::_touch_down(int index, const eng::Vector2& p) {
  _bind();
  // The layout follows the screen: button_at measures it afresh.
  const eng::Vector2 screen = screen_size();
  // A finger index is reused only after its lift; should a lift have been lost, start afresh.
  if (_finger(index)) _touch_up(index);

  // During the finale a press anywhere means jump. The finger is not recorded, so its later drag
  // and lift are ignored and the action is let go by the countdown in update().
  if (_finale()) {
    if (auto* input = tree()->service<eng::Input>()) {
      // Latched by the engine, so the next tick sees the press however short it is.
      input->action_press(JUMP_ACTION);
      _jump_release = JUMP_HOLD_FRAMES;
    }
    return;
  }
  // A finger that lands on the interface belongs to it and is not recorded, so sliding off a panel
  // never turns into a camera move.
  if (_over_ui(p)) return;

  // Buttons are tested before the stick zone, and the camera takes what is left over.
  if (const int id = button_at(p); id >= 0) {
    // Recorded even with no input bound, so that the finger cannot turn into a camera finger.
    _fingers.push_back(Finger{index, Role::BUTTON, id, p});
    if (TouchInput* t = touch.get()) t->press(id);
    return;
  }
  // One stick at a time: a second finger in the zone falls through to the camera. The base is put
  // where the thumb lands, so the stick starts at zero.
  if (_stick_finger < 0 && p.x < screen.x * STICK_ZONE_WIDTH && p.y >= screen.y * STICK_ZONE_TOP) {
    _fingers.push_back(Finger{index, Role::STICK, -1, p});
    _stick_finger = index;
    _base = p;
    _knob = p;
    return;
  }
  _fingers.push_back(Finger{index, Role::CAMERA, -1, p});
  // Measured right away, so a second finger starts the pinch from its present spread and causes no
  // zoom jump.
  _pinch = _camera_pinch();
}

void TouchControls::_write_stick(const eng::Vector2& v) {
  TouchInput* t = touch.get();
  if (!t) return;
  // Screen y grows downward while the stick's grows upward, so pushing the thumb up gives a
  // positive y.
  eng::Vector2 out(v.x, -v.y);
  const float len = length(out);
  // Values past the dead zone are not rescaled: the output steps from 0 to just over DEAD_ZONE.
  // Longer vectors are cut to length 1 with their direction kept.
  if (len <= DEAD_ZONE) {
    out = eng::Vector2(0.0f);
  } else if (len > 1.0f) {
    out /= len;
  }
  t->stick = out;
}

void TouchControls::_drag(int index, const eng::Vector2& p, const eng::Vector2& relative) {
  Finger* f = _finger(index);
  // Unknown fingers are those that began on the interface, during the finale or before a reset,
  // and those that slid off a button.
  if (!f) return;
  const float s = layout_scale();
  switch (f->role) {
    case Role::STICK: {
      const float r = stick_radius * s;
      const eng::Vector2 v = p - _base;
      const float len = length(v);
      // The base follows the thumb once it leaves the ring, so turning back answers at once.
      if (len > r) _base = p - v * (r / len);
      _knob = p;
      _write_stick((p - _base) / r);
      break;
    }
    case Role::CAMERA: {
      f->point = p;
      // One camera finger turns the view, two or more zoom. Dragging a third leaves the measured
      // distance as it was, so it zooms by nothing.
      int cameras = 0;
      for (const Finger& g : _fingers) cameras += g.role == Role::CAMERA ? 1 : 0;
      OrbitCamera* rig = camera_rig.get();
      if (cameras >= 2) {
        const float d = _camera_pinch();
        // Spreading the fingers from 200 to 260 px passes a negative amount, closing them a
        // positive one. Dividing by the scale keeps the gesture equally strong relative to the
        // drawn controls.
        if (_pinch > 0.0f && rig) rig->touch_zoom((_pinch - d) * PINCH_ZOOM / s);
        _pinch = d;
      } else if (rig) {
        rig->touch_look(relative / s);
      }
      break;
    }
    case Role::BUTTON: {
      // For a button the stored point stays where the press began, so this is the total distance
      // moved and not the last step. Once past it the button is let go and the finger has no role
      // until it is pressed again.
      if (length(p - f->point) <= SLIDE_OFF * s) break;
      if (TouchInput* t = touch.get()) t->release(f->button);
      // The pointer is turned back into a position in the list; it must not be used after the
      // erase.
      _fingers.erase(_fingers.begin() + (f - _fingers.data()));
      break;
    }
  }
}

void TouchControls::_touch_up(int index) {
  Finger* f = _finger(index);
  if (!f) return;
  TouchInput* t = touch.get();
  if (f->role == Role::STICK) {
    _stick_finger = -1;
    if (t) t->stick = eng::Vector2(0.0f);
  } else if (f->role == Role::BUTTON && t) {
    t->release(f->button);
  }
  _fingers.erase(_fingers.begin() + (f - _fingers.data()));
  // Has to follow the erase, or the lifted finger would still count. If one of three camera
  // fingers lifts, the remaining pair gets its own starting distance and the next drag does not
  // jump.
  _pinch = _camera_pinch();
}

// --- every frame -------------------------------------------------------------------------------

void TouchControls::_process(double dt) { update(dt); }

void TouchControls::update(double dt) {
  // Runs before the visibility check, so a jump begun in the finale is released even if the
  // controls are hidden meanwhile. A count of 2 releases on the second update.
  if (_jump_release > 0 && --_jump_release == 0)
    if (auto* input = tree()->service<eng::Input>()) input->action_release(JUMP_ACTION);
  if (!is_visible()) return;
  _bind();
  const float fdt = float(dt);
  _time += fdt;

  const TouchInput* t = touch.get();
  const Climber* c = climber.get();
  // Entries that are not set below stay 0, so the glow of those buttons has nothing to rise to.
  std::array<float, 6> wanted{};
  wanted[TouchInput::CHALK] = t && t->chalk_wanted() ? 1.0f : 0.0f;
  wanted[TouchInput::CLIP] = t && t->clip_wanted() ? 1.0f : 0.0f;
  // Stepping up is offered only with at least one hand gripping and the feet off the ground.
  wanted[TouchInput::STEP] = c && c->get_gripped_count() >= 1 && !c->grounded ? 1.0f : 0.0f;
  const float step = GLOW_RATE * fdt;
  // Moves linearly towards the target by at most one step, and the min and max stop it from
  // overshooting. With a step of 0.1, a glow of 0.95 wanted at 1 lands on exactly 1.
  for (std::size_t i = 0; i < _glow.size(); ++i)
    _glow[i] = _glow[i] < wanted[i] ? std::min(_glow[i] + step, wanted[i]) : std::max(_glow[i] - step, wanted[i]);
}

// Captions that depend on the situation come first, the table's fixed one last. For the clip
// button an object in reach outranks the rope, and the unclip text appears only while the button's
// glow is under one half.
std::string TouchControls::caption(int id) const {
  const TouchInput* t = touch.get();
  const Climber* c = climber.get();
  if (id == TouchInput::JUMP && t) return t->jump_label();
  if (id == TouchInput::CLIP && c) {
    if (c->find_interactable()) return "Действие";
    const auto* rope = dynamic_cast<const IBelayRope*>(c->tether.get());
    if (rope && rope->is_clipped() && _glow[TouchInput::CLIP] < 0.5f) return "Отстег-\nнуть";
  }
  if ((id == TouchInput::LEFT || id == TouchInput::RIGHT) && c && c->hands[std::size_t(id)].tired) return "Устала";
  return std::string(spec(id).caption);
}

// --- drawing -----------------------------------------------------------------------------------

void TouchControls::_draw(eng::Canvas& canvas) {
  if (_finale()) return;
  const eng::Vector2 screen = screen_size();
  const float s = scale_for(screen.y);
  _draw_stick(canvas, s, screen);
  for (const ButtonSpec& b : BUTTONS) _draw_button(canvas, b.id, s);
  _draw_reticle(canvas, s, screen);
}

void TouchControls::_draw_caption(eng::Canvas& canvas, std::string_view text, const eng::Vector2& centre, float size,
                                  const eng::Color& color, float outline) {
  // Without a font service the text is left out and the shapes are still drawn.
  eng::FontService* f = fonts();
  if (!f) return;
  eng::TextStyle style;
  style.size = size;
  style.weight = eng::FontWeight::BOLD;
  style.line_height = 1.05f * size;
  style.align = eng::TextAlign::CENTER;
  eng::TextEffects fx;
  fx.color = color;
  if (outline > 0.0f) {
    fx.outline_width = outline;
    fx.outline_color = OUTLINE.with_alpha(color.a);
  }
  // The box is sized from the font, 12 by 3 font sizes around the centre, which leaves room for
  // captions of two lines.
  const eng::Vector2 box(size * 12.0f, size * 3.0f);
  canvas.draw_text_in_box(*f, text, eng::Rect2(centre - box * 0.5f, box), style, fx, eng::TextAlign::CENTER);
}

void TouchControls::_draw_stick(eng::Canvas& canvas, float s, const eng::Vector2& screen) {
  const float r = stick_radius * s;
  // With no thumb down, a faint ring and a hint show where to press; the stick itself will start
  // wherever the thumb lands in its zone.
  if (_stick_finger < 0) {
    const eng::Vector2 at(170.0f * s, screen.y - 175.0f * s);
    canvas.draw_circle(at, r, WHITE.with_alpha(0.08f));
    canvas.draw_circle_outline(at, r, WHITE.with_alpha(0.3f), 4.0f * s);
    canvas.draw_circle(at, 0.42f * r, WHITE.with_alpha(0.18f));
    _draw_caption(canvas, STICK_HINT, at + eng::Vector2(0.0f, r + 26.0f * s), 17.0f * s, WHITE.with_alpha(0.55f), 0.0f);
    return;
  }
  // Only the drawing keeps off the edges; the stick itself stays where the thumb put it.
  const float margin = r + 10.0f * s;
  // The inner max keeps the upper limit from falling below the lower one on a screen narrower than
  // two margins, a case in which std::clamp is undefined.
  const eng::Vector2 base(std::clamp(_base.x, margin, std::max(margin, screen.x - margin)),
                          std::clamp(_base.y, margin, std::max(margin, screen.y - margin)));
  canvas.draw_circle(base + eng::Vector2(0.0f, 4.0f * s), r + 6.0f * s, SHADOW);
  canvas.draw_circle(base, r, OUTLINE.with_alpha(0.28f));
  canvas.draw_circle_outline(base, r, OUTLINE.with_alpha(0.8f), 6.0f * s);
  canvas.draw_circle_outline(base, r - 4.0f * s, WHITE.with_alpha(0.35f), 2.5f * s);
  for (int k = 0; k < 4; ++k) {
    const float a = float(k) * PI * 0.5f;
    canvas.draw_circle(base + eng::Vector2(std::cos(a), std::sin(a)) * (r - 16.0f * s), 4.0f * s, WHITE.with_alpha(0.5f));
  }
  // Measured from the real base, not the shifted one, so the knob shows the true tilt even when
  // the drawing was moved in from an edge.
  eng::Vector2 offset = _knob - _base;
  if (const float len = length(offset); len > r) offset *= r / len;
  const eng::Vector2 knob = base + offset;
  canvas.draw_circle(knob + eng::Vector2(0.0f, 5.0f * s), 46.0f * s, SHADOW);
  canvas.draw_circle(knob, 46.0f * s, OUTLINE);
  canvas.draw_circle(knob, 41.0f * s, KNOB);
  canvas.draw_circle(knob + eng::Vector2(-12.0f, -14.0f) * s, 12.0f * s, WHITE.with_alpha(0.8f));
}

void TouchControls::_draw_button(eng::Canvas& canvas, int id, float s) {
  const ButtonSpec& b = spec(id);
  const float glow = _glow[std::size_t(id)];
  const float k = size_factor(id, glow);
  const float r = b.radius * s * k;
  const TouchInput* t = touch.get();
  const Climber* c = climber.get();
  const bool hand = id == TouchInput::LEFT || id == TouchInput::RIGHT;
  const bool tired = hand && c && c->hands[std::size_t(id)].tired;
  const bool held = t && t->is_held(id);
  // Small buttons rest at 0.6 opacity and become solid as their glow rises; big ones are always
  // solid.
  const float opacity = b.big ? 1.0f : 0.6f + 0.4f * glow;

  eng::Color colour = tired ? b.color.lerp(C_TIRED, 0.55f) : b.color;
  eng::Vector2 centre = button_centre(id);
  // A held button sinks by 4 scaled px and darkens. Only the drawing moves: the hit test keeps the
  // resting centre.
  if (held) {
    centre.y += 4.0f * s;
    colour = colour.darkened(0.18f);
  }

  if (!b.big && glow > 0.01f) {
    // The halo breathes between 6 and 12 scaled px outside the button.
    const float ring = r + (9.0f + 3.0f * std::sin(6.0f * _time)) * s;
    canvas.draw_circle(centre, ring, HALO.with_alpha(0.22f * glow));
    canvas.draw_circle_outline(centre, ring, HALO.with_alpha(0.85f * glow), 5.0f * s);
  }

  canvas.draw_circle(centre + eng::Vector2(0.0f, 5.0f * s), r + 2.0f * s, SHADOW.with_alpha(SHADOW.a * opacity));
  const float fill_r = r - 4.5f * s;
  canvas.draw_circle_outline(centre, r - 2.25f * s, OUTLINE.with_alpha(opacity), 4.5f * s);
  canvas.draw_circle(centre, fill_r, colour.with_alpha(0.92f * opacity));
  canvas.draw_arc(centre, fill_r - 3.0f * s, 0.1f * PI, 0.9f * PI, colour.darkened(0.25f).with_alpha(0.5f * opacity),
                  5.0f * s);
  canvas.draw_arc(centre, fill_r * 0.72f, 1.1f * PI, 1.45f * PI, WHITE.with_alpha(0.45f * opacity), 4.0f * s);

  // The climber is checked here because _draw_hand dereferences it without a test.
  if (hand && c) _draw_hand(canvas, id, centre, r, s);

  const float font = (b.big ? 22.0f : 15.0f) * s * k;
  const bool chalk = id == TouchInput::CHALK;
  _draw_caption(canvas, caption(id), centre, font, (chalk ? CHALK_TEXT : WHITE).with_alpha(opacity),
                chalk ? 0.0f : HudText::outline_for(font));
}

void TouchControls::_draw_hand(eng::Canvas& canvas, int side, const eng::Vector2& centre, float r, float s) {
  const Climber& c = *climber.get();
  const TouchInput* t = touch.get();
  const HandGrip& h = c.hands[std::size_t(side)];
  const bool latched = hand_latched(t, side);
  const float ring = r + 11.0f * s;
  // A gripping hand gets a solid ring and a lock. A hand that is reaching, or latched but not yet
  // gripping, gets the turning dashes instead.
  if (h.is_gripped()) {
    // Slip under 0.2 is not shown; from there the blend uses the full value, so the colour starts
    // one fifth of the way to tired.
    const eng::Color grip = h.slip >= 0.2f ? C_GRIP.lerp(C_TIRED, std::clamp(h.slip, 0.0f, 1.0f)) : C_GRIP;
    canvas.draw_circle_outline(centre, ring, OUTLINE, 9.0f * s);
    canvas.draw_circle_outline(centre, ring, grip, 5.0f * s);
    _draw_lock(canvas, centre + eng::Vector2(0.72f * r, -0.72f * r), s, latched);
  } else if (h.is_reaching() || latched) {
    // Six dashes of 0.5 rad, spaced about 1.05 rad apart, turn at 5 rad per second.
    for (int k = 0; k < 6; ++k) {
      const float from = 5.0f * _time + float(k) * PI / 3.0f;
      canvas.draw_arc(centre, ring, from, from + 0.5f, OUTLINE, 8.0f * s);
      canvas.draw_arc(centre, ring, from, from + 0.5f, C_GOLD, 4.5f * s);
    }
  }

  // The floor on the divisor avoids dividing by zero when the configured maximum is 0.
  const float q = std::clamp(h.strength / std::max(c.config.hand_max_strength, 1e-3f), 0.0f, 1.0f);
  const float arc_r = r - 9.0f * s;
  canvas.draw_arc(centre, arc_r, 0.15f * PI, 0.85f * PI, OUTLINE.with_alpha(0.75f), 7.0f * s);
  if (q > 0.0f) {
    // From 60% strength up the arc is white; below that it blends towards tired by the missing
    // share, so 0.3 left gives a blend of 0.7.
    const eng::Color col = q >= 0.6f ? WHITE.with_alpha(0.85f) : C_GRIP.lerp(C_TIRED, 1.0f - q);
    // One end is fixed at 0.85 PI and the other draws back as strength falls: at half strength the
    // arc runs from 0.5 PI to 0.85 PI.
    canvas.draw_arc(centre, arc_r, 0.85f * PI - 0.7f * PI * q, 0.85f * PI, col, 4.0f * s);
  }
}

void TouchControls::_draw_lock(eng::Canvas& canvas, const eng::Vector2& at, float s, bool latched) {
  // Gold marks a grip that the touch latch holds, grey one without the latch.
  const eng::Color col = latched ? LOCK_GOLD : LOCK_GREY;
  canvas.draw_circle(at, 15.0f * s, OUTLINE);
  const eng::Vector2 hook = at + eng::Vector2(0.0f, -3.0f * s);
  canvas.draw_arc(hook, 5.5f * s, PI, 2.0f * PI, col, 3.0f * s);
  canvas.draw_rect(eng::Rect2(at + eng::Vector2(-8.0f, -2.0f) * s, eng::Vector2(16.0f, 11.0f) * s), col);
}

void TouchControls::_draw_reticle(eng::Canvas& canvas, float s, const eng::Vector2& screen) {
  const TouchInput* t = touch.get();
  const OrbitCamera* rig = camera_rig.get();
  if (!t || !rig || !climber) return;
  const TouchInput::Target target = t->display_target();
  // The target is checked again at drawing time, as it may have stopped being valid since it was
  // chosen.
  if (target.empty() || !t->_valid(target)) return;
  const eng::Camera3D* cam = rig->camera();
  // A point behind the camera has no meaningful place on the screen, so this is tested before
  // projecting.
  if (!cam || cam->is_position_behind(target.point)) return;
  const eng::Vector2 at = cam->unproject_position(target.point, screen);
  const eng::Color col = target.in_reach ? C_GRIP : C_GOLD;

  const Climber& c = *climber.get();
  // True when at least one hand is latched but has not gripped yet.
  bool on_its_way = false;
  for (int side = 0; side < 2; ++side)
    on_its_way = on_its_way || (t->latch[std::size_t(side)] && !c.hands[std::size_t(side)].is_gripped());
  // With a hand on its way the ring is tighter and beats faster, 15 to 19 scaled px; otherwise it
  // swings slowly between 19 and 25.
  const float r = on_its_way ? (17.0f + 2.0f * std::sin(14.0f * _time)) * s : (22.0f + 3.0f * std::sin(5.0f * _time)) * s;

  canvas.draw_circle_outline(at, r, OUTLINE, 9.0f * s);
  canvas.draw_circle_outline(at, r, col, 5.0f * s);
  canvas.draw_circle_outline(at, 0.45f * r, WHITE.with_alpha(0.75f), 3.0f * s);
  // Four ticks circle just outside the ring and move in and out with its pulse, since they are
  // placed from the current radius.
  for (int k = 0; k < 4; ++k) {
    const float a = 1.6f * _time + float(k) * PI * 0.5f;
    const eng::Vector2 dir(std::cos(a), std::sin(a));
    const eng::Vector2 from = at + dir * (r + 6.0f * s);
    const eng::Vector2 to = at + dir * (r + 15.0f * s);
    canvas.draw_line(from, to, OUTLINE, 8.0f * s);
    canvas.draw_line(from, to, col, 4.0f * s);
  }
  const int side = t->free_side();
  // The letter names the free hand; an answer other than 0 or 1 draws none.
  if (side == 0 || side == 1) {
    const float size = 18.0f * s;
    _draw_caption(canvas, side == 0 ? "Л" : "П", at - eng::Vector2(0.0f, r + 22.0f * s), size,
                  side == 0 ? C_LEFT : C_RIGHT, 2.5f * s);
  }
}

}  // namespace tez
