/*
 * Runs a handler and turns the exceptions it catches into an error box and a false result.
 */
#include "ui/handler_guard.h"

#include <exception>
#include <new>

#include "base/error.h"
#include "ui/message_boxes.h"
#include "ui/text.h"

namespace urna {

bool runGuarded(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const Error& error) {
        showErrorBox(utf8(error.message()));
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so its clause must come before that one.
        showErrorBox("Out of memory");
    } catch (const std::exception& error) {
        showErrorBox(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

}  // namespace urna
