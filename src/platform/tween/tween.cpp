// Tween and sequence handles, and the shorthands of namespace tween.
#include <algorithm>

#include "platform/tween/tween_impl.h"

namespace platform {

// The node behind the handle; the macro returns `fallback` when the handle is empty or stale.
#define TWEEN_NODE_OR(fallback)                                   \
  TweenServer::Impl* impl = server_ ? server_->impl_.get() : nullptr; \
  TweenNode* n = impl ? impl->Find(id_) : nullptr;                \
  if (!n) return fallback;                                        \
  uint32_t index = TweenServer::Impl::IndexOf(id_);               \
  (void)index;

bool Tween::IsActive() const {
  TWEEN_NODE_OR(false)
  return true;
}

bool Tween::IsPlaying() const {
  TWEEN_NODE_OR(false)
  return n->playing && !n->complete;
}

bool Tween::IsComplete() const {
  TWEEN_NODE_OR(false)
  return n->complete;
}

// Unset resolves by node shape: Linear for a sequence, OutQuad for the rest. Overshoot and period
// are overwritten on every call, so naming only the ease puts both back to their defaults.
Tween& Tween::SetEase(Ease ease, float overshoot, float period) {
  TWEEN_NODE_OR(*this)
  n->ease = ease == Ease::Unset ? (n->shape == Shape::Sequence ? Ease::Linear : kDefaultEase) : ease;
  n->overshoot = overshoot;
  n->period = period;
  return *this;
}

// Ignored for a sequence's member: Place has already folded its delay into its start time on the
// timeline.
Tween& Tween::SetDelay(float seconds) {
  TWEEN_NODE_OR(*this)
  if (!n->nested) n->delay = std::max(0.0f, seconds);
  return *this;
}

// Any negative count is stored as -1 and 0 becomes 1. Members are left alone because the
// sequence's length was worked out from their loops when they were placed.
Tween& Tween::SetLoops(int loops, LoopType type) {
  TWEEN_NODE_OR(*this)
  if (n->nested) return *this;
  n->loops = loops < 0 ? -1 : std::max(1, loops);
  n->loopType = type;
  return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
  TWEEN_NODE_OR(*this)
  n->unscaled = unscaledTime;
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  TWEEN_NODE_OR(*this)
  if (n->started) return *this;
  // A relative turn is a turn by so many degrees, which only Euler angles can express.
  if (relative && n->shape == Shape::Slerp && n->param1 == 1) {
    // Shape, channel and goal change together: the goal is taken from start[], as an Euler channel
    // cannot use a quaternion goal. A later SetRelative(false) does not turn the tween back into a
    // slerp.
    n->shape = Shape::Lerp;
    n->channel = n->channel == Channel::Rotation ? Channel::Euler : Channel::LocalEuler;
    for (int k = 0; k < 4; ++k) n->goal[k] = n->start[k];
  }
  n->relative = relative;
  return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
  TWEEN_NODE_OR(*this)
  n->autoKill = autoKill;
  return *this;
}

Tween& Tween::SetTimeScale(float scale) {
  TWEEN_NODE_OR(*this)
  n->timeScale = std::max(0.0f, scale);
  return *this;
}

Tween& Tween::SetTarget(TweenTarget target) {
  TWEEN_NODE_OR(*this)
  n->key = target.key;
  n->token = target.token;
  n->targetIsComponent = target.isComponent;
  return *this;
}

#define TWEEN_CALLBACK(Name, member)                 \
  Tween& Tween::Name(std::function<void()> fn) {     \
    TWEEN_NODE_OR(*this)                             \
    impl->cold[index].member = std::move(fn);        \
    return *this;                                    \
  }
TWEEN_CALLBACK(OnStart, onStart)
TWEEN_CALLBACK(OnUpdate, onUpdate)
TWEEN_CALLBACK(OnStepComplete, onStep)
TWEEN_CALLBACK(OnComplete, onComplete)
TWEEN_CALLBACK(OnKill, onKill)
#undef TWEEN_CALLBACK

void Tween::Pause() {
  // The empty argument turns the macro's return into a plain one for void methods.
  TWEEN_NODE_OR()
  if (!n->nested) n->playing = false;
}

void Tween::Play() {
  TWEEN_NODE_OR()
  if (!n->nested) n->playing = true;
}

void Tween::Complete() {
  TWEEN_NODE_OR()
  if (!n->nested && !n->complete) impl->CompleteNode(index);
}

void Tween::Kill(bool complete) {
  TWEEN_NODE_OR()
  if (!n->nested) impl->Kill(index, complete);
}

void Tween::Rewind() {
  TWEEN_NODE_OR()
  if (!n->nested) impl->Rewind(index);
}

void Tween::Restart() {
  TWEEN_NODE_OR()
  if (n->nested) return;
  impl->Rewind(index);
  // Looked up again by id, because the rewind may have killed the tween or moved its node, and n
  // would then dangle.
  if (TweenNode* again = impl->Find(id_)) again->playing = true;
}

void Tween::Goto(float seconds, bool andPlay) {
  TWEEN_NODE_OR()
  if (n->nested) return;
  // Counts the delay as already served, so `seconds` is measured from the start of the first loop.
  n->delayElapsed = n->delay;
  impl->GotoTime(index, std::max(0.0f, seconds), true);
  if (TweenNode* again = impl->Find(id_)) again->playing = andPlay;
}

float Tween::Duration(bool includeLoops) const {
  TWEEN_NODE_OR(0.0f)
  return includeLoops ? float(impl->Total(*n)) : n->duration;
}

int Tween::CompletedLoops() const {
  TWEEN_NODE_OR(0)
  return int(n->completedLoops);
}

// ---- Sequences ----

namespace {

// Takes a tween into a sequence at a time; false when either handle is stale or the tween is
// already placed (in this or another sequence) or is the sequence itself.
bool Place(TweenServer::Impl& impl, uint32_t seq, Tween t, float at, bool prepend) {
  TweenNode* c = impl.Find(t.id());
  if (!c || c->nested || TweenServer::Impl::IndexOf(t.id()) == seq) return false;
  uint32_t child = TweenServer::Impl::IndexOf(t.id());
  if (prepend) {
    // Makes room for the tween and its delay. With children at 0 and 1 and an end of 2, prepending
    // 0.5 s with a 0.1 s delay moves them to 0.6 and 1.6, the end to 2.6, and puts the new one at
    // 0.1.
    float shift = float(impl.Total(*c)) + c->delay;
    for (auto& e : impl.cold[seq].children) e.at += shift;
    impl.cold[seq].end += shift;
    impl.cold[seq].lastAt = 0;
    at = 0;
  }
  // The delay becomes part of the position and is then zeroed, so it is not waited for twice.
  at += c->delay;
  c->delay = 0;
  c->nested = true;
  c->parent = seq;
  c->playing = true;
  // Has to come before Total is read below, or an endless member would give the sequence an
  // infinite end.
  if (c->loops < 0) c->loops = 1;
  impl.rootsDirty = true;
  auto& list = impl.cold[seq].children;
  // Among equal start times a new child goes after those already there, keeping the order of the
  // calls; a prepended one goes before them.
  auto pos = std::upper_bound(list.begin(), list.end(), at,
                              [](float value, const SequenceChild& e) { return value < e.at; });
  if (prepend) pos = std::lower_bound(list.begin(), list.end(), at,
                                      [](const SequenceChild& e, float value) { return e.at < value; });
  list.insert(pos, SequenceChild{child, at});
  float end = at + float(impl.Total(*c));
  // The end only grows: with an end of 2, a 1 s tween inserted at 0.5 leaves it at 2, while a 3 s
  // one moves it to 3.5.
  impl.cold[seq].end = std::max(impl.cold[seq].end, end);
  impl.nodes[seq].duration = impl.cold[seq].end;
  return true;
}

// Wraps the function in a node of its own, without a target, so that Place can put it on the
// timeline like any tween.
uint32_t CallbackNode(TweenServer::Impl& impl, std::function<void()> fn) {
  uint32_t i = impl.Allocate(Shape::Callback, TweenTarget());
  impl.nodes[i].ease = Ease::Linear;
  impl.cold[i].callback = std::move(fn);
  return i;
}

}  // namespace

// Also turns away a live handle whose node is not a sequence, so children are only ever added to
// sequences.
#define SEQUENCE_NODE()                                           \
  TweenServer::Impl* impl = server_ ? server_->impl_.get() : nullptr; \
  TweenNode* n = impl ? impl->Find(id_) : nullptr;                \
  if (!n || n->shape != Shape::Sequence) return *this;            \
  uint32_t index = TweenServer::Impl::IndexOf(id_);

Sequence& Sequence::Append(Tween t) {
  SEQUENCE_NODE()
  float at = impl->cold[index].end;
  // lastAt is the old end, before the tween's own delay: after appending at 2 with a 0.5 s delay,
  // a joined tween starts at 2, not 2.5.
  if (Place(*impl, index, t, at, false)) impl->cold[index].lastAt = at;
  return *this;
}

Sequence& Sequence::Prepend(Tween t) {
  SEQUENCE_NODE()
  Place(*impl, index, t, 0, true);
  return *this;
}

Sequence& Sequence::Join(Tween t) {
  SEQUENCE_NODE()
  Place(*impl, index, t, impl->cold[index].lastAt, false);
  return *this;
}

// Leaves lastAt alone, so a later Join still lines up with the last appended or prepended tween.
Sequence& Sequence::Insert(float atSeconds, Tween t) {
  SEQUENCE_NODE()
  Place(*impl, index, t, std::max(0.0f, atSeconds), false);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  SEQUENCE_NODE()
  impl->cold[index].end += std::max(0.0f, seconds);
  // No child is placed here, so the node's duration has to be brought in line with the end by
  // hand.
  n->duration = impl->cold[index].end;
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  SEQUENCE_NODE()
  float shift = std::max(0.0f, seconds);
  for (auto& e : impl->cold[index].children) e.at += shift;
  impl->cold[index].end += shift;
  // Moves with the children, so that Join still meets the same item.
  impl->cold[index].lastAt += shift;
  n->duration = impl->cold[index].end;
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  SEQUENCE_NODE()
  (void)n;
  return InsertCallback(impl->cold[index].end, std::move(fn));
}

Sequence& Sequence::JoinCallback(std::function<void()> fn) {
  SEQUENCE_NODE()
  (void)n;
  return InsertCallback(impl->cold[index].lastAt, std::move(fn));
}

// The node is made only once the handle has proved good, so a stale sequence leaves no stray
// callback behind. lastAt stays put, also for AppendCallback and JoinCallback, which come through
// here.
Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
  SEQUENCE_NODE()
  uint32_t c = CallbackNode(*impl, std::move(fn));
  Place(*impl, index, impl->HandleOf(c), std::max(0.0f, atSeconds), false);
  return *this;
}

#undef SEQUENCE_NODE
#undef TWEEN_NODE_OR

// ---- The tween functions (making tweens: tween_server.cpp) ----

namespace tween {

TweenServer& ServerFor(const TweenTarget& target) {
  Engine& e = target.engine ? *target.engine : Engine::Current();
  return e.ServerOf<TweenServer>();
}

}  // namespace tween

}  // namespace platform
