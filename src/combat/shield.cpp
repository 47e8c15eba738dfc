/*
 * Keeps the charge objects around the player in step with the count on the stat sheet. A timer in
 * EveryFrame calls init, which fills the count and makes the absent objects; DecreseShield lowers
 * the count and takes one object away. Because the holder is detached at start, EveryFrame has to
 * move it and OnDestroy has to remove it.
 */
#include "combat/shield.h"

#include "combat/res.h"
#include "platform/fx/particles.h"

using namespace platform;

namespace Kavrel {

platform::EngineSingleton<Shield> Shield::instance;

void Shield::Describe(TypeBuilder<Shield>& t) {
  t.Field("shield", &Shield::shield);
  t.Field("objectShield", &Shield::objectShield);
  t.Field("shatter", &Shield::shatter);
  t.Field("shieldCoolDown", &Shield::shieldCoolDown, 0.0f, 3600.0f);
  t.Field("shieldPos", &Shield::shieldPos);
  t.Field("shieldScale", &Shield::shieldScale);
  t.Field("shatterScale", &Shield::shatterScale, 0.0f, 100.0f);
  t.Field("orbitSpeed", &Shield::orbitSpeed);
  t.Operation("init", &Shield::init);
  t.Operation("DecreseShield", &Shield::DecreseShield);
  t.Operation("showShatter", &Shield::showShatter);
  t.Operation("HideShatter", &Shield::HideShatter);
}

void Shield::OnStart() {
  instance = this;
  playerData = RES::PlayerData();
  Engine& e = engine();
  if (shatter && shatter->root()) {
    Object* fx = e.Instantiate(*shatter->root(), object().position(), Quat{1, 0, 0, 0}, &object());
    fx->SetLocalScale(Vec3(shatterScale));
    fx->SetActive(false);
    shatterObject = fx;
  }
  // Off the player, so that the charges keep their own spin when the player turns.
  if (shieldPos) shieldPos->SetParent(nullptr, true);
  // The first recharge tick comes a full cooldown after the start, not at once.
  timeCooldown = e.time().time + shieldCoolDown;
}

void Shield::OnDestroy() {
  // Only cleared if it still points here, so an older shield going away leaves a newer one in
  // place.
  if (instance == this) instance = nullptr;
  // The holder left the player at start; it goes with it.
  if (Object* holder = shieldPos.get(); holder && !holder->destroyed() && !holder->IsChildOf(object()))
    engine().Destroy(holder);
}

void Shield::EveryFrame() {
  const Clock& clock = engine().time();
  if (clock.time > timeCooldown) {
    // Counted from now rather than from the old deadline, so a long frame brings one tick, not
    // several. The timer runs on even at full charge: with a cooldown of 10, a charge lost 9
    // seconds after a tick is back about a second later.
    timeCooldown = clock.time + shieldCoolDown;
    if (playerData && playerData->maxShieldCount > 0 && playerData->currentShieldCount < playerData->maxShieldCount)
      init();
  }
  if (Object* holder = shieldPos.get()) {
    holder->SetPosition(object().position());
    if (orbitSpeed != 0)
      holder->SetLocalRotation(EulerDegrees({0, orbitSpeed * clock.deltaTime, 0}) * holder->localRotation());
  }
}

int Shield::chargeObjects() const {
  int n = 0;
  if (shieldPos)
    for (Object* c : shieldPos->children()) n += !c->destroyed();
  return n;
}

// Finds the first or the last live child of the holder, or null when there is none; destroyed
// children still listed are passed over.
Object* Shield::Charge(bool first) const {
  if (!shieldPos) return nullptr;
  const auto& kids = shieldPos->children();
  if (first) {
    for (Object* c : kids)
      if (!c->destroyed()) return c;
  } else {
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (!(*it)->destroyed()) return *it;
  }
  return nullptr;
}

void Shield::init() {
  if (!playerData) playerData = RES::PlayerData();
  if (!playerData) return;
  playerData->currentShieldCount = playerData->maxShieldCount;
  const int count = playerData->currentShieldCount;
  // Leaving here also keeps a maximum of zero out of the division below.
  if (count <= 0) return;
  const float step = 360.0f / static_cast<float>(playerData->maxShieldCount);
  const int missing = count - chargeObjects();
  if (shieldPos && objectShield && objectShield->root()) {
    // From an empty holder with a maximum of 3, the step is 120 and the charges stand at 120, 240
    // and 360 degrees. When no object is missing the loop does not run.
    for (int k = 1; k <= missing; ++k) {
      Object* charge = engine().Instantiate(*objectShield->root(), shieldPos.get());
      charge->SetLocalPosition(Vec3(0));
      charge->SetLocalRotation(EulerDegrees({0, static_cast<float>(k) * step, 0}));
      curShield = charge;
    }
  }
  shield = true;
}

void Shield::DecreseShield() {
  if (!playerData) playerData = RES::PlayerData();
  if (!playerData) return;
  playerData->currentShieldCount -= 1;
  // The shield flag falls with the last charge, and the shatter effect is shown then and hidden
  // after kShatterSeconds. While charges remain, the last child is the one to go.
  if (playerData->currentShieldCount <= 0) {
    shield = false;
    showShatter();
    Invoke("HideShatter", kShatterSeconds);
    RemoveCharge(Charge(true));
  } else {
    RemoveCharge(Charge(false));
  }
}

// Taken off the holder at once: removal waits for the end of the frame, and a second hit in the
// same frame must find the next charge, not this one again.
void Shield::RemoveCharge(Object* charge) {
  if (!charge) return;
  charge->SetActive(false);
  charge->SetParent(nullptr, true);
  engine().Destroy(charge);
}

void Shield::showShatter() {
  Object* fx = shatterObject.get();
  if (!fx) return;
  fx->SetActive(true);
  if (auto* particles = fx->GetComponentInChildren<ParticleSystem>()) particles->Play();
}

void Shield::HideShatter() {
  if (Object* fx = shatterObject.get()) fx->SetActive(false);
}

}  // namespace Kavrel
