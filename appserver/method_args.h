#pragma once
// Reading a handler's slots. The request decoder has already checked every input's kind against the
// catalogue, so these only turn a programming slip (a wrong index or type) into a clear error.
#include "login/login_record.h"
#include "server/json_form.h"
#include "server/remote_error.h"
#include "server/wire_value.h"

#include <memory>

template <class T>
const T &arg(const wire::Values &values, std::size_t index)
{
    if (index >= values.size() || !std::holds_alternative<T>(values[index]))
        throw RemoteError(QStringLiteral("Geçersiz parametre: %1").arg(index), QStringLiteral("InvalidParameter"));
    return std::get<T>(values[index]);
}

// The login record of an object slot; a missing record is refused with `whenMissing`.
inline std::unique_ptr<TSonucBilgisi> loginRecordArg(const wire::Values &values, std::size_t index,
                                                     const QString &whenMissing)
{
    std::unique_ptr<TSonucBilgisi> record = fromJsonFormAs<TSonucBilgisi>(arg<QCborValue>(values, index));
    if (!record)
        throw RemoteError(whenMissing, QStringLiteral("InvalidParameter"));
    return record;
}
