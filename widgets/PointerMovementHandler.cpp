/*
 * Writes a log line per pointer press and keeps no state.
 */
#include "widgets/PointerMovementHandler.h"

#include "platform/log/Log.h"

namespace kelv {

void PointerMovementHandler::OnPointerDown(const PointerEventData&) { Log::Info("FINGER DOWN"); }

}  // namespace kelv
