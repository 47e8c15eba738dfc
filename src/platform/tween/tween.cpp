// Placeholder definitions so that modules building on tween.h link; the tween runner replaces them.
#include "platform/tween/tween.h"

namespace platform {

struct TweenServer::Impl {};

float EaseValue(Ease, float t, float, float) { return t; }
std::string_view EaseName(Ease) { return "Linear"; }
bool FindEase(std::string_view, Ease& out) { out = Ease::Linear; return true; }

bool Tween::IsActive() const { return false; }
bool Tween::IsPlaying() const { return false; }
bool Tween::IsComplete() const { return false; }
Tween& Tween::SetEase(Ease, float, float) { return *this; }
Tween& Tween::SetDelay(float) { return *this; }
Tween& Tween::SetLoops(int, LoopType) { return *this; }
Tween& Tween::SetUpdate(bool) { return *this; }
Tween& Tween::SetRelative(bool) { return *this; }
Tween& Tween::SetAutoKill(bool) { return *this; }
Tween& Tween::SetTimeScale(float) { return *this; }
Tween& Tween::SetTarget(TweenTarget) { return *this; }
Tween& Tween::SetId(std::string) { return *this; }
Tween& Tween::OnStart(std::function<void()>) { return *this; }
Tween& Tween::OnUpdate(std::function<void()>) { return *this; }
Tween& Tween::OnStepComplete(std::function<void()>) { return *this; }
Tween& Tween::OnComplete(std::function<void()>) { return *this; }
Tween& Tween::OnKill(std::function<void()>) { return *this; }
void Tween::Pause() {}
void Tween::Play() {}
void Tween::Complete() {}
void Tween::Kill(bool) {}
void Tween::Rewind() {}
void Tween::Restart() {}
void Tween::Goto(float, bool) {}
float Tween::Duration(bool) const { return 0; }
float Tween::Elapsed() const { return 0; }
int Tween::CompletedLoops() const { return 0; }

Sequence& Sequence::Append(Tween) { return *this; }
Sequence& Sequence::Prepend(Tween) { return *this; }
Sequence& Sequence::Join(Tween) { return *this; }
Sequence& Sequence::Insert(float, Tween) { return *this; }
Sequence& Sequence::AppendInterval(float) { return *this; }
Sequence& Sequence::PrependInterval(float) { return *this; }
Sequence& Sequence::AppendCallback(std::function<void()>) { return *this; }
Sequence& Sequence::JoinCallback(std::function<void()>) { return *this; }
Sequence& Sequence::InsertCallback(float, std::function<void()>) { return *this; }

TweenServer::TweenServer() : impl_(std::make_unique<Impl>()) {}
TweenServer::~TweenServer() = default;
void TweenServer::FrameEnd() {}
void TweenServer::Step(float, float) {}
Tween TweenServer::MakeValueTween(TweenTarget, int, int, ValueGet, ValueSet, Value, float) { return {}; }
Tween TweenServer::Float(float, float, float, std::function<void(float)>, TweenTarget) { return {}; }
Sequence TweenServer::NewSequence(TweenTarget) { return {}; }
Tween TweenServer::Move(Object&, Vec3, float) { return {}; }
Tween TweenServer::LocalMove(Object&, Vec3, float) { return {}; }
Tween TweenServer::MoveAxis(Object&, int, float, float, bool) { return {}; }
Tween TweenServer::Rotate(Object&, Vec3, float, RotateMode) { return {}; }
Tween TweenServer::LocalRotate(Object&, Vec3, float, RotateMode) { return {}; }
Tween TweenServer::RotateQuat(Object&, Quat, float, bool) { return {}; }
Tween TweenServer::Scale(Object&, Vec3, float) { return {}; }
Tween TweenServer::PunchPosition(Object&, Vec3, float, PunchShape) { return {}; }
Tween TweenServer::PunchScale(Object&, Vec3, float, PunchShape) { return {}; }
Tween TweenServer::PunchRotation(Object&, Vec3, float, PunchShape) { return {}; }
Tween TweenServer::ShakePosition(Object&, Vec3, float, ShakeShape) { return {}; }
Tween TweenServer::ShakeRotation(Object&, Vec3, float, ShakeShape) { return {}; }
Tween TweenServer::ShakeScale(Object&, Vec3, float, ShakeShape) { return {}; }
Tween TweenServer::Jump(Object&, Vec3, float, int, float, bool) { return {}; }
int TweenServer::Kill(const TweenTarget&, bool) { return 0; }
int TweenServer::KillAll(bool) { return 0; }
int TweenServer::Complete(const TweenTarget&) { return 0; }
int TweenServer::Rewind(const TweenTarget&) { return 0; }
int TweenServer::Pause(const TweenTarget&) { return 0; }
int TweenServer::Play(const TweenTarget&) { return 0; }
int TweenServer::KillById(std::string_view, bool) { return 0; }
bool TweenServer::IsTweening(const TweenTarget&, bool) const { return false; }
int TweenServer::ActiveCount() const { return 0; }
int TweenServer::PlayingCount() const { return 0; }

void Codec<Ease>::Read(Ease& e, const Json&, LoadContext&) { e = Ease::Unset; }
void Codec<LoopType>::Read(LoopType& e, const Json&, LoadContext&) { e = LoopType::Restart; }
Json Codec<LoopType>::Write(const LoopType&) { return Json("Restart"); }

namespace tween {
TweenServer& ServerFor(const TweenTarget& target) {
  Engine& e = target.engine ? *target.engine : Engine::Current();
  return e.ServerOf<TweenServer>();
}
Tween Float(float, float, float, std::function<void(float)>, TweenTarget) { return {}; }
Sequence NewSequence(TweenTarget) { return {}; }
Tween Move(Object&, Vec3, float) { return {}; }
Tween LocalMove(Object&, Vec3, float) { return {}; }
Tween MoveX(Object&, float, float) { return {}; }
Tween MoveY(Object&, float, float) { return {}; }
Tween MoveZ(Object&, float, float) { return {}; }
Tween LocalMoveX(Object&, float, float) { return {}; }
Tween LocalMoveY(Object&, float, float) { return {}; }
Tween LocalMoveZ(Object&, float, float) { return {}; }
Tween Rotate(Object&, Vec3, float, RotateMode) { return {}; }
Tween LocalRotate(Object&, Vec3, float, RotateMode) { return {}; }
Tween Scale(Object&, Vec3, float) { return {}; }
Tween Scale(Object&, float, float) { return {}; }
Tween PunchPosition(Object&, Vec3, float, int, float) { return {}; }
Tween PunchScale(Object&, Vec3, float, int, float) { return {}; }
Tween PunchRotation(Object&, Vec3, float, int, float) { return {}; }
Tween ShakePosition(Object&, Vec3, float, int, float, bool) { return {}; }
Tween ShakeRotation(Object&, Vec3, float, int, float, bool) { return {}; }
Tween ShakeScale(Object&, Vec3, float, int, float, bool) { return {}; }
Tween Jump(Object&, Vec3, float, int, float) { return {}; }
Tween LocalJump(Object&, Vec3, float, int, float) { return {}; }
int Kill(const TweenTarget&, bool) { return 0; }
int Complete(const TweenTarget&) { return 0; }
int Rewind(const TweenTarget&) { return 0; }
int Pause(const TweenTarget&) { return 0; }
int Play(const TweenTarget&) { return 0; }
bool IsTweening(const TweenTarget&, bool) { return false; }
int KillAll(bool) { return 0; }
}  // namespace tween

}  // namespace platform
