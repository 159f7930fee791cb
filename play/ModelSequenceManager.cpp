/*
 * Finds a sequence by exact, case-sensitive name in one linear pass over the list, stepping over
 * empty slots.
 */
#include "play/ModelSequenceManager.h"

#include "core/VString.h"

namespace kelv {

ModelSequence* ModelSequenceManager::GetModelSequenceByName(std::string_view name) const {
    if (VString::IsBlank(name)) return nullptr;
    for (const auto& sequence : mSequences) {
        if (sequence && sequence->mName == name) return sequence.get();
    }
    return nullptr;
}

}  // namespace kelv
