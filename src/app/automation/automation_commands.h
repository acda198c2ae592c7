#pragma once

#include <QJsonObject>

namespace automation {

// Runs one request of the automation endpoint on this process's windows and answers it:
//   {"op":"list"}                                  -> {"ok":true,"controls":[{name,class,text,enabled,visible}]}
//   {"op":"click","name":N[,"index":i]}            -> a press and release at the control's centre
//   {"op":"clickItem","name":N,"item":T}          -> a tap on the row of a list or grid view whose
//                                                     display text is T (lists show their rows as "items")
//   {"op":"type","name":N,"text":T[,"index":i]}    -> key presses into the control's text input
//   {"op":"key","key":"Return"[,"name":N]}         -> one key into the control (or the focused one)
//   {"op":"grab"}                                  -> {"ok":true,"png":<base64>} of the main window
// A control is found among the visible widgets with that object name (`index` picks among
// several); a hidden or disabled one is refused as a person could not use it either.
// Failures answer {"ok":false,"error":...}.
QJsonObject runCommand(const QJsonObject &request);

}  // namespace automation
