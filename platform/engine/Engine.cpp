#include "platform/engine/Engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "platform/engine/Animator.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Log.h"
#include "platform/engine/Tween.h"

// Release builds keep NDEBUG; the sanitizer build checks the invariants all the same.
#if !defined(NDEBUG) || defined(BG_CHECK_INVARIANTS)
#define ENGINE_INVARIANT(condition) \
    ((condition) ? void(0) : ::engine::InvariantBroken(#condition, __FILE__, __LINE__))
#else
#define ENGINE_INVARIANT(condition) ((void)0)
#endif

namespace engine {
namespace {

[[maybe_unused]] [[noreturn]] void InvariantBroken(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: engine invariant broken: %s\n", file, line, condition);
    std::abort();
}

Engine* g_current = nullptr;

// A function-local static is built on first use, so scenes can be registered from static
// initialisers in other files, whatever order those run in.
std::map<std::string, SceneBuilder>& SceneRegistry() {
    static std::map<std::string, SceneBuilder> registry;
    return registry;
}

}  // namespace

// Starts with silent audio so that audio() can be used before a real backend is set. The newest
// engine becomes the current one.
Engine::Engine(EngineOptions options)
    : options_(options),
      clock_(options.virtualTime, options.frameSeconds),
      screenWidth_(options.screenWidth),
      screenHeight_(options.screenHeight),
      audio_(std::make_unique<SilentAudio>()),
      tweens_(std::make_unique<TweenSystem>(*this)) {
    g_current = this;
}

Engine::~Engine() {
    // Every tree gets its OnDisable and OnDestroy calls while all the roots are still allocated;
    // memory is released afterwards.
    for (auto& root : roots_) {
        DestroyTree(root.get());
    }
    scheduler_.Clear();
    roots_.clear();
    if (g_current == this) {
        g_current = nullptr;
    }
}

Engine& Engine::Current() {
    if (!g_current) {
        throw std::logic_error("Engine::Current: no engine exists");
    }
    return *g_current;
}
bool Engine::HasCurrent() {
    return g_current != nullptr;
}

// ---- scenes ----

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
    SceneRegistry()[name] = std::move(builder);
}

bool Engine::SceneExists(const std::string& name) {
    return SceneRegistry().count(name) > 0;
}

std::vector<std::string> Engine::SceneNames() {
    std::vector<std::string> names;
    for (auto& [name, builder] : SceneRegistry()) {
        names.push_back(name);
    }
    return names;
}

// Only notes the name: Frame loads it after the passes, and a later request in the same frame
// replaces an earlier one.
void Engine::LoadScene(const std::string& name) {
    pendingScene_ = name;
}

void Engine::LoadSceneNow(const std::string& name) {
    // Cleared before the builder runs, so a LoadScene called while building stays pending for a
    // later frame.
    pendingScene_.clear();
    auto it = SceneRegistry().find(name);
    if (it == SceneRegistry().end()) {
        Log::Error("scene not found: " + name);
        return;
    }
    // The list is fixed before any handler runs, so a root created by an OnDestroy during the
    // teardown is not removed with the old scene.
    std::vector<Object*> doomed;
    for (auto& root : roots_) {
        if (std::find(kept_.begin(), kept_.end(), root.get()) == kept_.end()) {
            doomed.push_back(root.get());
        }
    }
    for (Object* root : doomed) {
        DestroyTree(root);
    }
    std::erase_if(roots_, [&](const std::unique_ptr<Object>& r) {
        return std::find(doomed.begin(), doomed.end(), r.get()) != doomed.end();
    });
    std::erase_if(destroyQueue_, [&](Object* o) {
        for (Object* d : doomed) {
            for (Object* p = o; p; p = p->parent()) {
                if (p == d)
                    return true;
            }
        }
        return false;
    });
    sceneName_ = name;
    ++sceneLoads_;
    // A copy, so that registering the same scene name again during the build does not replace the
    // function being run.
    SceneBuilder builder = it->second;
    BeginBatch();
    builder(*this);
    EndBatch();
    if (onSceneLoaded) {
        onSceneLoaded(name);
    }
}

// Climbs to the topmost ancestor, because a scene load keeps or removes whole root trees.
void Engine::KeepAcrossLoads(Object* root) {
    while (root->parent()) {
        root = root->parent();
    }
    if (std::find(kept_.begin(), kept_.end(), root) == kept_.end()) {
        kept_.push_back(root);
    }
}

// ---- objects ----

Object* Engine::CreateObject(const std::string& name, Object* parent) {
    auto object = std::make_unique<Object>(*this, name);
    Object* raw = object.get();
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(object));
    } else {
        roots_.push_back(std::move(object));
    }
    // Active state depends on the ancestors, so it is worked out only after the parent link is
    // set.
    raw->RefreshHierarchyActive();
    MarkTreeChanged();
    return raw;
}

// Components of the new tree run no creation step until the outermost batch closes, so their
// OnCreate can rely on siblings and children made by the template.
Object* Engine::Instantiate(const Template& make, Object* parent) {
    BeginBatch();
    Object* made = make(*this, parent);
    EndBatch();
    return made;
}

// The root must be in roots_. Ownership passes to the caller, and AdoptRoot is the way to hand it
// back.
std::unique_ptr<Object> Engine::TakeRoot(Object* root) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [root](auto& r) { return r.get() == root; });
    std::unique_ptr<Object> out = std::move(*it);
    roots_.erase(it);
    return out;
}

void Engine::AdoptRoot(std::unique_ptr<Object> root) {
    roots_.push_back(std::move(root));
}

// Takes effect in two steps: searches and passes treat the object as gone from now on, but its
// memory stays until the queue is flushed. Null and repeated calls do nothing.
void Engine::Destroy(Object* object) {
    if (!object || object->destroyPending_) {
        return;
    }
    object->destroyPending_ = true;
    destroyQueue_.push_back(object);
    MarkTreeChanged();
}

void Engine::CollectComponents(Object* object, std::vector<Component*>& out) const {
    for (auto& c : object->components_) {
        out.push_back(c.get());
    }
    for (auto& child : object->children_) {
        CollectComponents(child.get(), out);
    }
}

// Runs the ending steps of a whole subtree but frees nothing; that is left to the callers. All the
// OnDisable calls come before the first OnDestroy, so a component can still reach its neighbours
// while shutting down. The destroyed_ and enableNotified_ flags keep a handler from running twice.
void Engine::DestroyTree(Object* object) {
    std::vector<Component*> all;
    CollectComponents(object, all);
    for (Component* c : all) {
        if (c->destroyed_) {
            continue;
        }
        if (c->enableNotified_) {
            c->enableNotified_ = false;
            c->OnDisable();
        }
    }
    for (Component* c : all) {
        if (c->destroyed_) {
            continue;
        }
        c->destroyed_ = true;
        // A component whose object was never active had no OnCreate, so it gets no OnDestroy
        // either.
        if (c->created_) {
            c->OnDestroy();
        }
        ForgetComponent(c);
    }
    // The vector grows while it is walked, which collects the subtree level by level without
    // recursion.
    std::vector<Object*> objects{object};
    for (size_t i = 0; i < objects.size(); ++i) {
        for (auto& child : objects[i]->children_) {
            objects.push_back(child.get());
        }
    }
    MarkTreeChanged();
    for (Object* o : objects) {
        o->destroyPending_ = true;
        // kept_ holds bare pointers, so it must drop the object before it is freed; tweens and
        // input are told at the same point.
        tweens_->Forget(o);
        inputRouter_.Forget(o);
        std::erase(kept_, o);
    }
}

void Engine::ForgetComponent(const Component* component) {
    scheduler_.Forget(component);
    std::erase(pendingCreation_, component);
    if (auto* animator = dynamic_cast<Animator*>(const_cast<Component*>(component))) {
        RegisterAnimator(animator, false);
    }
}

void Engine::FlushDestroyed() {
    // OnDisable and OnDestroy handlers may queue more objects, so the queue is swapped out and the
    // loop goes on until none are left.
    while (!destroyQueue_.empty()) {
        std::vector<Object*> batch;
        batch.swap(destroyQueue_);
        for (Object* object : batch) {
            DestroyTree(object);
        }
        for (Object* object : batch) {
            if (Object* parent = object->parent_) {
                std::erase_if(parent->children_, [object](auto& c) { return c.get() == object; });
            } else {
                std::erase_if(roots_, [object](auto& r) { return r.get() == object; });
            }
        }
    }
}

// Searches depth first, parents before children. An object that is skipped hides its whole
// subtree: with A inactive and its child B active, Find("B") misses B while FindIncludingInactive
// returns it.
static Object* FindIn(Object* object, const std::string& name, bool includeInactive) {
    if (object->destroyPending() || (!includeInactive && !object->activeSelf())) {
        return nullptr;
    }
    if (object->name() == name) {
        return object;
    }
    for (const auto& child : object->children()) {
        if (Object* found = FindIn(child.get(), name, includeInactive)) {
            return found;
        }
    }
    return nullptr;
}

Object* Engine::Find(const std::string& name) const {
    for (auto& root : roots_) {
        if (Object* found = FindIn(root.get(), name, false)) {
            return found;
        }
    }
    return nullptr;
}

Object* Engine::FindIncludingInactive(const std::string& name) const {
    for (auto& root : roots_) {
        if (Object* found = FindIn(root.get(), name, true)) {
            return found;
        }
    }
    return nullptr;
}

// "HUD/Score" looks for a root named HUD and passes "Score" on to it. The first live root of that
// name decides the result, even if it is inactive; later roots with the same name are not tried.
Object* Engine::FindPath(const std::string& path) const {
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (auto& root : roots_) {
        if (root->name() == first && !root->destroyPending()) {
            return slash == std::string::npos ? root.get() : root->FindPath(path.substr(slash + 1));
        }
    }
    return nullptr;
}

std::vector<Object*> Engine::Roots() const {
    std::vector<Object*> out;
    for (auto& root : roots_) {
        if (!root->destroyPending()) {
            out.push_back(root.get());
        }
    }
    return out;
}

// ---- component life ----

void Engine::BeginBatch() {
    ++batchDepth_;
}

void Engine::EndBatch() {
    // Batches nest, and only the outermost end goes on to create.
    if (--batchDepth_ > 0) {
        return;
    }
    // Creation steps run once the whole batch exists, in the order the components were added.
    for (size_t i = 0; i < pendingCreation_.size(); ++i) {
        // An OnCreate that opens its own batch comes back here, works through the whole list and
        // clears it. The created_ flag makes the repeats do nothing, and the size check then ends
        // the outer loop.
        CreateComponent(pendingCreation_[i]);
    }
    pendingCreation_.clear();
}

void Engine::ScheduleCreation(Component* component) {
    if (batchDepth_ > 0) {
        if (std::find(pendingCreation_.begin(), pendingCreation_.end(), component) ==
            pendingCreation_.end()) {
            pendingCreation_.push_back(component);
        }
        return;
    }
    CreateComponent(component);
}

// A component on an inactive object is left uncreated until NotifyActivation reports it active.
// created_ is set before OnCreate, so a nested request cannot run it twice.
void Engine::CreateComponent(Component* component) {
    if (component->created_ || component->destroyed_ || !component->object_->activeInHierarchy()) {
        return;
    }
    component->created_ = true;
    component->OnCreate();
    RefreshEnabled(component);
}

void Engine::RefreshEnabled(Component* c) {
    bool want = c->created_ && c->enabled_ && !c->destroyed_ && c->object_->activeInHierarchy();
    if (want == c->enableNotified_) {
        return;
    }
    c->enableNotified_ = want;
    if (want && !c->started_) {
        startsPending_ = true;
    }
    if (want) {
        c->OnEnable();
    } else {
        c->OnDisable();
    }
}

void Engine::NotifyActivation(Component* component, bool active) {
    if (component->destroyed_) {
        return;
    }
    // First activation: CreateComponent ends with RefreshEnabled, so OnEnable still follows
    // OnCreate.
    if (active && !component->created_) {
        ScheduleCreation(component);
        return;
    }
    RefreshEnabled(component);
    if (!active) {
        scheduler_.StopRoutinesOf(component);
    }
}

const std::vector<Component*>& Engine::ComponentsInOrder() {
    if (!treeChanged_) {
        return components_;
    }
    treeChanged_ = false;
    CheckObjectTree();
    components_.clear();
    updaters_.clear();
    lateUpdaters_.clear();
    walk_.clear();
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) {
        walk_.push_back(it->get());
    }
    while (!walk_.empty()) {
        Object* o = walk_.back();
        walk_.pop_back();
        if (o->destroyPending_) {
            continue;
        }
        for (auto& c : o->components_) {
            components_.push_back(c.get());
            if (c->hasUpdate_) {
                updaters_.push_back(c.get());
            }
            if (c->hasLateUpdate_) {
                lateUpdaters_.push_back(c.get());
            }
        }
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) {
            walk_.push_back(it->get());
        }
    }
    return components_;
}

// The object tree's invariants, checked whenever the stepping order is rebuilt (debug and sanitizer builds).
void Engine::CheckObjectTree() const {
#if !defined(NDEBUG) || defined(BG_CHECK_INVARIANTS)
    std::vector<const Object*> stack;
    for (const auto& root : roots_) {
        ENGINE_INVARIANT(root->parent_ == nullptr);
        stack.push_back(root.get());
    }
    while (!stack.empty()) {
        const Object* o = stack.back();
        stack.pop_back();
        ENGINE_INVARIANT(o->hierarchyActive_ ==
                         (o->active_ && (!o->parent_ || o->parent_->hierarchyActive_)));
        for (const auto& c : o->components_) {
            ENGINE_INVARIANT(c->object_ == o);
            ENGINE_INVARIANT(!c->started_ || c->created_);
            // OnEnable was the last notice exactly when the component is live in an active object.
            ENGINE_INVARIANT(c->destroyed_ ||
                             c->enableNotified_ == (c->created_ && c->enabled_ && o->hierarchyActive_));
        }
        for (const auto& child : o->children_) {
            ENGINE_INVARIANT(child->parent_ == o);
            stack.push_back(child.get());
        }
    }
#endif
}

void Engine::RunStarts() {
    if (!startsPending_) {
        return;
    }
    startsPending_ = false;
    ++passSerial_;
    // Tree order, as the updates; an object switched on by a start step starts in the next frame.
    for (Component* c : ComponentsInOrder()) {
        if (c->created_ && !c->started_ && c->IsActiveAndEnabled() && !ActivatedDuringPass(c)) {
            c->started_ = true;
            c->OnStart();
        }
    }
}

void Engine::RunUpdates(bool late) {
    ComponentsInOrder();
    ++passSerial_;
    // A step may change the tree; the list stays as it was until the next pass asks for it, and an object
    // switched on during the pass waits for the next one.
    bool dropped = false;
    for (Component* c : late ? lateUpdaters_ : updaters_) {
        // A component destroyed earlier in this pass is still allocated until the end of the frame.
        if (!c->started_ || !c->IsActiveAndEnabled() || ActivatedDuringPass(c)) {
            continue;
        }
        if (late) {
            if (c->hasLateUpdate_) {
                c->OnLateUpdate();
                dropped = dropped || !c->hasLateUpdate_;
            }
        } else if (c->hasUpdate_) {
            c->OnUpdate();
            dropped = dropped || !c->hasUpdate_;
        }
    }
    if (dropped) {
        MarkTreeChanged();  // the component had no step of its own: off the list
    }
}

// ---- animations ----

void Engine::RegisterAnimator(Animator* animator, bool on) {
    if (animator->registered_ == on) {
        return;
    }
    animator->registered_ = on;
    if (on) {
        animators_.push_back(animator);
    } else {
        std::erase(animators_, animator);
    }
}

void Engine::RunAnimators(double dt, int steps) {
    // Those registered during the pass start with the next one; those gone during it are skipped.
    animatorPass_.assign(animators_.begin(), animators_.end());
    for (Animator* a : animatorPass_) {
        if (a->registered_ && !a->AtRest()) {
            a->Advance(dt, steps);
        }
    }
}

// ---- what is due ----

double Engine::NextDeadline(ConditionWaits conditions) const {
    bool posted = false;
    {
        std::lock_guard lock(postMutex_);
        posted = !posted_.empty();
    }
    if (posted || startsPending_ || !pendingCreation_.empty() || !destroyQueue_.empty() ||
        !pendingScene_.empty() || input_.Pending()) {
        return time_;
    }
    double next = scheduler_.NextDue(conditions == ConditionWaits::DueEachFrame);
    next = std::min(next, time_ + tweens_->SecondsToNextCompletion());
    for (const Animator* a : animators_) {
        if (!a->AtRest()) {
            next = std::min(next, time_ + a->SecondsToEvent());
        }
    }
    return next;
}

bool Engine::Animating() const {
    return tweens_->Running() ||
           std::any_of(animators_.begin(), animators_.end(), [](const Animator* a) { return a->Playing(); });
}

int Engine::IdleStepsBefore(double notAfter) const {
    if (!clock_.IsVirtual() || clock_.RealtimePacing() || !pumps_.empty() || input_.pointerHeld()) {
        return 0;
    }
    // Deadlines come from sums of frame times: land a little early rather than one step late.
    constexpr double kSlack = 1e-6;
    const double due = std::min(NextDeadline(), notAfter) - kSlack;
    const double step = clock_.FrameSeconds();
    const int maxSteps = std::max(0, static_cast<int>(kMaxJumpSeconds / step + kTimeEpsilon) - 1);
    double t = time_;
    int steps = 0;
    while (steps < maxSteps && t + step + kTimeEpsilon < due) {
        t += step;
        ++steps;
    }
    return steps;
}

// ---- frames ----

void Engine::Frame() {
    RunFrame(0);
}

void Engine::FrameToNextDue(double notAfter) {
    RunFrame(IdleStepsBefore(notAfter));
}

void Engine::RunFrame(int idleSteps) {
    const double step = clock_.NextFrame();
    double dt = 0;
    if (idleSteps > 0) {
        // Nothing falls due in an idle step: only what moves with time moves, in steps of a frame as always.
        for (int i = 0; i < idleSteps; ++i) {
            time_ += step;
            dt += step;
        }
        deltaTime_ = step;
        frame_ += idleSteps;
        tweens_->Advance(step, idleSteps);
        RunAnimators(step, idleSteps);
    }
    time_ += step;
    dt += step;
    deltaTime_ = dt;
    ++frame_;

    input_.BeginFrame();
    for (size_t i = 0; i < pumps_.size(); ++i) {
        auto pump = pumps_[i].second;
        pump();
    }
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(postMutex_);
        posted.swap(posted_);
    }
    for (auto& callback : posted) {
        callback();
    }
    inputRouter_.Deliver();

    RunStarts();
    RunUpdates(false);
    scheduler_.RunRoutines();
    scheduler_.RunInvokes();
    tweens_->Advance(step);
    RunAnimators(step);
    RunUpdates(true);

    FlushDestroyed();
    if (!pendingScene_.empty()) {
        std::string next = pendingScene_;
        LoadSceneNow(next);
    }
    if (draw) {
        draw(*this);
    }
}

void Engine::RunFrames(int frames) {
    for (int i = 0; i < frames && !quit_; ++i) {
        Frame();
    }
}

void Engine::RunFor(double seconds) {
    double end = time_ + seconds;
    // Sixty steps of 1/60 s can add up to slightly less than 1, and without the tolerance
    // RunFor(1) could run a 61st frame.
    while (time_ + kTimeEpsilon < end && !quit_) {
        Frame();
    }
}

bool Engine::RunUntil(const std::function<bool()>& condition, double maxSeconds) {
    double end = time_ + maxSeconds;
    // The condition is tested before the time limit, so one that comes true in the last frame
    // still counts, and one already true runs no frame.
    while (!condition()) {
        if (time_ >= end || quit_) {
            return false;
        }
        Frame();
    }
    return true;
}

// ---- services ----

void Engine::Post(std::function<void()> callback) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(callback));
}

int Engine::AddPump(std::function<void()> pump) {
    // Ids are not reused, so removing an old id cannot hit a newer pump; an unknown id removes
    // nothing.
    int id = nextPumpId_++;
    pumps_.emplace_back(id, std::move(pump));
    return id;
}

void Engine::RemovePump(int id) {
    std::erase_if(pumps_, [id](auto& p) { return p.first == id; });
}

// ---- screen, camera, audio, application ----

void Engine::SetScreenSize(int width, int height) {
    // A size of 0 becomes 1, because Canvas divides by a scale factor derived from the screen
    // size.
    screenWidth_ = std::max(1, width);
    screenHeight_ = std::max(1, height);
}

// The first active camera in the order FindAll gives them; callers must allow for nullptr when
// there is none.
Camera* Engine::mainCamera() const {
    for (Camera* camera : FindAll<Camera>()) {
        if (camera->IsActiveAndEnabled()) {
            return camera;
        }
    }
    return nullptr;
}

void Engine::SetAudioBackend(std::unique_ptr<AudioBackend> backend) {
    audio_ = std::move(backend);
}

// The current frame runs to its end; RunFrames, RunFor and RunUntil check the flag before starting
// another.
void Engine::Quit() {
    quit_ = true;
    if (headless) {
        Log::Info("Application quit");
    }
}

void Engine::OpenURL(const std::string& url) {
    if (headless || !openUrlHandler) {
        Log::Info("Open URL: " + url);
        return;
    }
    openUrlHandler(url);
}

}  // namespace engine
