#pragma once
// What a usage action records. The usage-action log knows it as ActionManager::ActionCodeEnum (an
// alias of this type); it is declared here so that the server records can carry it without the manager.

#include <cstdint>

#include "core/VEnum.h"

namespace kelv {

enum class ActionCodeEnum : int32_t {
    Unknown = 0,
    DidSomething = 100,
    LoggedIn = 101,
    LoggedOff = 102,
    OpenedFile = 200,
    ClosedFile = 201,
    ViewedFile = 202,
};

template <>
struct EnumNames<ActionCodeEnum> {
    using E = ActionCodeEnum;
    static constexpr EnumEntry<E> Entries[] = {
        {E::Unknown, "Unknown"},       {E::DidSomething, "DidSomething"}, {E::LoggedIn, "LoggedIn"},
        {E::LoggedOff, "LoggedOff"},   {E::OpenedFile, "OpenedFile"},     {E::ClosedFile, "ClosedFile"},
        {E::ViewedFile, "ViewedFile"},
    };
};

}  // namespace kelv
