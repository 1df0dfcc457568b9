#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputRouter.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scheduler.h"

namespace engine {

class Camera;
class AudioBackend;
class TweenSystem;
class Animator;

// Builds an object tree (a template); Engine::Instantiate runs it so that the new components are created only
// once the whole tree and its wiring exist.
using Template = std::function<Object*(Engine& engine, Object* parent)>;
using SceneBuilder = std::function<void(Engine& engine)>;

struct EngineOptions {
    bool virtualTime = true;
    double frameSeconds = 1.0 / 60.0;
    int screenWidth = 1080;
    int screenHeight = 1920;
};

// The engine: the object tree, scenes, time, routines, calls by name, tweens, animations, input and the
// main-thread queue for service callbacks. One engine is current at a time; components reach it through
// Engine::Current(). Routines and calls by name run in its Scheduler, tweens in its TweenSystem, and its
// InputRouter hands the input to the objects.
//
// A frame: pumps (input, network) and queued callbacks; OnStart for components not yet started; OnUpdate;
// routines whose wait ended; calls by name that are due; tweens and animations; OnLateUpdate; destruction of
// objects marked for it; a pending scene load; drawing.
class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The current engine; throws std::logic_error when there is none (code run outside any engine's life).
    static Engine& Current();
    static bool HasCurrent();

    // Scenes. Builders are registered process-wide, by scene name.
    static void RegisterScene(const std::string& name, SceneBuilder builder);
    static bool SceneExists(const std::string& name);
    static std::vector<std::string> SceneNames();
    void LoadScene(const std::string& name);     // at the end of this frame
    void LoadSceneNow(const std::string& name);  // between frames only
    const std::string& sceneName() const { return sceneName_; }
    int sceneLoadCount() const { return sceneLoads_; }
    void KeepAcrossLoads(Object* root);
    std::function<void(const std::string&)> onSceneLoaded;

    // Objects.
    Object* CreateObject(const std::string& name, Object* parent = nullptr);
    Object* Instantiate(const Template& make, Object* parent = nullptr);
    void Destroy(Object* object);
    Object* Find(const std::string& name) const;  // active objects only
    Object* FindIncludingInactive(const std::string& name) const;
    Object* FindPath(const std::string& path) const;  // "root/child/grandchild", inactive ones included
    std::vector<Object*> Roots() const;
    template <typename T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Object* root : Roots()) {
            Collect<T>(root, includeInactive, out);
        }
        return out;
    }
    template <typename T>
    T* FindFirst(bool includeInactive = false) const {
        auto all = FindAll<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }

    // Build batches: components added inside one are created when the outermost batch ends.
    void BeginBatch();
    void EndBatch();

    // Time.
    double Time() const { return time_; }
    double DeltaTime() const { return deltaTime_; }
    int64_t FrameCount() const { return frame_; }
    Clock& clock() { return clock_; }

    // What is due next, for a window that sleeps while nothing changes and for the virtual clock's jump.
    // The engine time of the next thing that falls due: a routine's wake, a call by name, the end of a tween
    // with a completion callback, an animation's end event or next state. Time() when the next frame has work
    // already (input, posted callbacks, components to start, objects to destroy, a scene to load, a routine
    // that waits for frames or a condition, an animation's transition to test); infinity when nothing is
    // scheduled. Pumps are outside sources, like the window's events, and are not counted.
    // A routine that waits for a condition is due at every frame (the clock's jump must not step over the
    // frame where it holds) unless ConditionWaits::Ignored: a window that rests tests it when it wakes.
    enum class ConditionWaits { DueEachFrame, Ignored };
    double NextDeadline(ConditionWaits conditions = ConditionWaits::DueEachFrame) const;
    // Whether something moves between deadlines: a tween runs or an animation plays.
    bool Animating() const;

    // Frames.
    void Frame();
    // On virtual time without real-time pacing, one frame that lasts whole frame steps up to the next
    // deadline, or to notAfter, and at most kMaxJumpSeconds: the clock, tweens and animations count the idle
    // steps one by one as frames would (drawn once, at the last), so the frame that falls due sees the same
    // times; the update steps run once, with DeltaTime() covering the whole jump. With pumps (the network),
    // input under way, or on real time: the same as Frame().
    void FrameToNextDue(double notAfter = std::numeric_limits<double>::infinity());
    static constexpr double kMaxJumpSeconds = 1.0;
    void RunFrames(int frames);
    void RunFor(double seconds);
    // Runs frames until the condition holds or the virtual time limit passes; true if it held.
    bool RunUntil(const std::function<bool()>& condition, double maxSeconds);

    // Input delivered at the start of the next frame.
    Input& input() { return input_; }

    // Service callbacks: Post may be called from any thread; the callback runs on the main thread between
    // frames. Pumps run at the start of every frame (network polling).
    void Post(std::function<void()> callback);
    int AddPump(std::function<void()> pump);
    void RemovePump(int id);

    // Screen, camera, audio, drawing.
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void SetScreenSize(int width, int height);
    Camera* mainCamera() const;
    AudioBackend& audio() { return *audio_; }
    void SetAudioBackend(std::unique_ptr<AudioBackend> backend);
    std::function<void(Engine&)> draw;

    // Application.
    void Quit();
    bool quitRequested() const { return quit_; }
    void OpenURL(const std::string& url);
    bool headless = true;
    // Opens an address for OpenURL when there is a window.
    std::function<void(const std::string&)> openUrlHandler;

    TweenSystem& tweens() { return *tweens_; }

private:
    // Internal to the engine's own classes.
    friend class Object;
    friend class Component;
    friend class Animator;
    void ScheduleCreation(Component* component);
    void CreateComponent(Component* component);
    void NotifyActivation(Component* component, bool active);
    Scheduler& scheduler() { return scheduler_; }
    void RegisterAnimator(Animator* animator, bool on);
    void ForgetComponent(const Component* component);
    void RefreshEnabled(Component* component);
    // Objects or components came, went or moved: the stepping order is rebuilt.
    void MarkTreeChanged() { treeChanged_ = true; }
    // An object's activity changed: a pass counts only the components that were active when it began.
    void NoteActivityChange(Component* component, bool nowActive) {
        if (component->activityPass_ != passSerial_) {
            component->activityPass_ = passSerial_;
            component->activatedFirst_ = nowActive;
        }
    }
    bool ActivatedDuringPass(const Component* component) const {
        return component->activityPass_ == passSerial_ && component->activatedFirst_;
    }
    std::unique_ptr<Object> TakeRoot(Object* root);
    void AdoptRoot(std::unique_ptr<Object> root);

    template <typename T>
    static void Collect(Object* object, bool includeInactive, std::vector<T*>& out) {
        if (!includeInactive && !object->activeSelf()) {
            return;
        }
        for (T* t : object->GetAll<T>()) {
            out.push_back(t);
        }
        for (const auto& child : object->children()) {
            Collect<T>(child.get(), includeInactive, out);
        }
    }

    void RunFrame(int idleSteps);
    int IdleStepsBefore(double notAfter) const;
    void RunStarts();
    void RunUpdates(bool late);
    void RunAnimators(double dt, int steps = 1);
    void CheckObjectTree() const;
    void FlushDestroyed();
    void DestroyTree(Object* object);
    void CollectComponents(Object* object, std::vector<Component*>& out) const;
    // Every component in tree order, and the lists of those with an update and a late update step, rebuilt
    // only after the tree changed. Activity is tested as a pass goes (objects switch on and off often).
    const std::vector<Component*>& ComponentsInOrder();

    EngineOptions options_;
    Clock clock_;
    double time_ = 0;
    double deltaTime_ = 0;
    int64_t frame_ = 0;
    int screenWidth_;
    int screenHeight_;
    bool quit_ = false;

    std::vector<std::unique_ptr<Object>> roots_;
    std::vector<Object*> kept_;
    std::string sceneName_;
    std::string pendingScene_;
    int sceneLoads_ = 0;

    int batchDepth_ = 0;
    std::vector<Component*> pendingCreation_;
    std::vector<Object*> destroyQueue_;
    std::vector<Component*> components_;
    std::vector<Component*> updaters_;
    std::vector<Component*> lateUpdaters_;
    bool treeChanged_ = true;
    // A component became active and enabled before its first OnStart: the next start pass has work.
    bool startsPending_ = false;
    uint64_t passSerial_ = 0;
    std::vector<Object*> walk_;

    Scheduler scheduler_{*this};
    std::vector<Animator*> animators_;
    std::vector<Animator*> animatorPass_;

    Input input_;
    InputRouter inputRouter_{*this};

    mutable std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::pair<int, std::function<void()>>> pumps_;
    int nextPumpId_ = 1;

    std::unique_ptr<AudioBackend> audio_;
    std::unique_ptr<TweenSystem> tweens_;
};

}  // namespace engine
