#pragma once
// The pages the post-training page opens examine one network with one
// problem: the probe presents its patterns, the density plot and the report
// read the responses measured for it. Once the problem or the network has
// changed (another pattern file read, the network rebuilt, drawn afresh or
// trained on), what they would read belongs to another network, perhaps of
// other sizes. Such a page keeps what it shows but acts no more, and says why;
// choosing it again on the post-training page opens it afresh.

#include <QString>

namespace tolvane {

class MessageService;

// What the user is told when a page is asked to act on a network that is no
// longer the one it was opened for.
QString ChangedNetworkMessage();

// True, after telling the user, when `changed`; the page then does nothing.
bool refusedAsChanged(MessageService& messages, bool changed);

}   // namespace tolvane
