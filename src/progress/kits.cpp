/*
 * Plays the opening logo animation and switches scenes behind a fading cover. One instance
 * survives scene loads and is reached through k. A scene change fades the cover in, starts the
 * load, waits a frame at a time until it is done, then fades the cover out. Callbacks that run
 * later hold handles rather than raw pointers and test them first, because the objects may be gone
 * by then.
 */
#include "progress/kits.h"

#include "platform/audio/audio.h"
#include "progress/data.h"

using namespace platform;

platform::EngineSingleton<TovikKits> TovikKits::k;

void TovikKits::Describe(TypeBuilder<TovikKits>& t) {
  t.Field("logo", &TovikKits::logo);
  t.Field("text", &TovikKits::text);
  t.Field("sound", &TovikKits::sound);
  t.Field("waktuLoad", &TovikKits::waktuLoad);
  t.Field("fader", &TovikKits::fader);
  t.Operation("LoadWithLoadingScreen", &TovikKits::LoadWithLoadingScreen);
  t.Operation("RestartGame", &TovikKits::RestartGame);
}

void TovikKits::OnWake() {
  // Log lines are development aids; the game runs without them.
  Log::SetEnabled(false);
  if (engine().FindObjectsOfType<TovikKits>().size() != 1) {
    engine().Destroy(&object());
    return;
  }
  k = this;
  engine().DontDestroyOnLoad(&object());
}

void TovikKits::OnDestroy() {
  if (k == this) k = nullptr;
}

// The steps scale with waktuLoad: at 4, a 0.1 second wait, 3 seconds of fill, a 1 second punch
// with the short move alongside it, and 0.25 seconds of shrinking, about 4.35 in all. act runs
// last, after the logo's parent and the sound object are destroyed.
void TovikKits::Loading(std::function<void()> act) {
  Object* logoObj = logo.get();
  Image* image = logoObj ? logoObj->GetComponent<Image>() : nullptr;
  if (!logoObj || !image) {
    // Nothing to show: go straight on.
    if (act) act();
    return;
  }
  Handle<Object> soundObj = sound, caption = text;
  Handle<Object> logoHandle = logoObj;
  Sequence s = tween::NewSequence(logoObj);
  s.AppendInterval(0.1f);
  s.Append(tween::Fill(*image, 1, waktuLoad * 0.75f)
               .OnStart([soundObj] {
                 if (soundObj)
                   if (auto* a = soundObj->GetComponent<AudioSource>()) a->Play();
               })
               .OnComplete([caption] {
                 if (caption) caption->SetActive(true);
               }));
  s.Append(tween::PunchScale(*logoObj, Vec3(0.1f), waktuLoad * 0.25f, 10, 1));
  s.Join(tween::LocalMoveY(*logoObj, 30, 0.15f));
  s.Append(tween::Scale(*logoObj, 0.8f, 0.25f));
  s.OnComplete([logoHandle, soundObj, act] {
    if (logoHandle && logoHandle->parent()) Engine::Current().Destroy(logoHandle->parent());
    if (soundObj) Engine::Current().Destroy(soundObj.get());
    if (act) act();
  });
}

void TovikKits::LoadWithLoadingScreen(std::string sceneName) {
  // With no cover to fade, the load starts at once.
  if (!fader) return LoadAsyncScene(std::move(sceneName));
  fader->alpha = 0;
  Handle<TovikKits> self = this;
  tween::Fade(*fader, 1, 0.25f).OnComplete([self, sceneName] {
    if (self) self->LoadAsyncScene(sceneName);
  });
}

namespace {
// The parameters are taken by value because the coroutine outlives its caller across each
// co_await.
Task LoadAndReveal(Handle<TovikKits> self, std::string sceneName) {
  Engine& e = Engine::Current();
  auto load = e.LoadSceneAsync(sceneName);
  // Must come before the reveal fade is created, or it would kill that too.
  tween::KillAll();
  while (!load->isDone) co_await NextFrame();
  // This engine has one input system for every scene, so a new scene cannot bring a second one.
  if (!self || !self->fader) co_return;
  tween::Fade(*self->fader, 0, 0.5f);
}
}  // namespace

void TovikKits::LoadAsyncScene(std::string sceneName) { LoadAndReveal(this, std::move(sceneName)); }

// Drops the carried-over store, cover and kits so the first scene starts afresh. Nothing is saved
// here, so changes since the last SaveData are lost.
void TovikKits::RestartGame() {
  Engine& e = engine();
  if (DATA::d) e.Destroy(&DATA::d->object());
  // Destroys the cover's whole tree, unless its root is this object, which is destroyed last.
  if (fader) e.Destroy(fader->object().root() == &object() ? &fader->object() : fader->object().root());
  e.LoadScene(e.buildList().empty() ? std::string("_First") : e.buildList().front());
  e.Destroy(&object());
}

void TriggerSample::OnStart() {
  if (!TovikKits::k) return;
  TovikKits::k->Loading([] {
    // Checked again because the logo animation ends long after the first check.
    if (TovikKits::k) TovikKits::k->LoadWithLoadingScreen("NewHome");
  });
}
