#pragma once
// The base of the start-up steps, and the pattern every manager's step follows: get the manager's
// instance, complete it, do the step's own extra work, and report. A failed step only fills its
// error list; it never stops the start-up.

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"

#include <exception>
#include <string>
#include <typeinfo>
#include <vector>

namespace kelv {

// ApplicationInitialization::InitializationStepEnum (declared here so that the steps can name it
// without the sequencer's header).
enum class InitializationStepEnum {
    ActionManager = 0,
    ApplicationManager = 1,
    ApplicationPreferences = 2,
    AssetBundleManager = 3,
    AudioManager = 4,
    CommunicationManager = 5,
    DownloadManager = 6,
    EncryptionKeyManager = 7,
    EventManager = 8,
    GameManager = 9,
    MediaIconManager = 11,
    MediaManager = 12,
    SoundManager = 16,
    SpriteManager = 17,
    StateManagerIO = 18,
    StorageManager = 19,
    UserState = 20,
    WorkflowManager = 21,
    Unknown = 22,  // stays last
};

class InitializationStep {
public:
    InitializationStep() = default;
    virtual ~InitializationStep() = default;

    // Runs the step; true on success. Never throws.
    virtual bool Initialize() = 0;

    const std::vector<std::string>& GetErrorList() const { return mErrorList; }
    const std::string& GetStartupMessage() const { return mStartupMessage; }
    const std::string& GetSuccessMessage() const { return mSuccessMessage; }
    InitializationStepEnum GetInitializationName() const { return mInializationName; }

protected:
    std::vector<std::string> mErrorList;
    std::string mStartupMessage;
    std::string mSuccessMessage;
    InitializationStepEnum mInializationName = InitializationStepEnum::Unknown;
};

// The text of an exception as a step reports it: the message alone, or with its type
// ("runtime_error: ...") for the steps that report the whole exception.
inline std::string ExceptionText(const std::exception& e, bool wholeException) {
    return wholeException ? ShortTypeName(typeid(e)) + ": " + e.what() : std::string(e.what());
}

// The step of a Singleton manager. `ExtraWork` is the step's own work beyond the pattern.
template <class Manager>
class SingletonInitializationStep : public InitializationStep {
public:
    SingletonInitializationStep(std::string startupMessage, InitializationStepEnum name,
                                bool messageOnlyInErrors = false)
        : mMessageOnlyInErrors(messageOnlyInErrors) {
        mStartupMessage = std::move(startupMessage);
        mInializationName = name;
    }

    bool Initialize() override {
        const std::string managerName = TypeNameOf<Manager>();
        try {
            Manager* manager = Manager::Instance();
            if (!manager) {
                mErrorList.push_back(managerName + " was not instanced");
                return false;
            }
            manager->CompleteInitialization();
            ExtraWork(*manager);
            mSuccessMessage = managerName + " initialized";
            return true;
        } catch (const std::exception& e) {
            mErrorList.push_back(managerName + " creation error");
            mErrorList.push_back(ExceptionText(e, !mMessageOnlyInErrors));
        } catch (...) {
            mErrorList.push_back(managerName + " creation error");
            mErrorList.push_back("unknown exception");
        }
        return false;
    }

protected:
    virtual void ExtraWork(Manager&) {}

private:
    bool mMessageOnlyInErrors;
};

}  // namespace kelv
