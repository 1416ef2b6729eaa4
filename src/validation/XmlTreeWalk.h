#pragma once

#include <libxml/tree.h>

#include <vector>

namespace tramora {

// Hands every node below root that is not an element to change, and walks into every element.
// change may unlink, free or replace the node it is given. Iterative: the parser bounds the
// depth, but the walk need not rely on it.
template<typename Change>
void changeNonElementNodes(xmlNode *root, Change change)
{
    std::vector<xmlNode *> pending{root};
    while (!pending.empty()) {
        xmlNode *node = pending.back();
        pending.pop_back();
        for (xmlNode *child = node->children; child;) {
            xmlNode *next = child->next;
            if (child->type == XML_ELEMENT_NODE)
                pending.push_back(child);
            else
                change(child);
            child = next;
        }
    }
}

} // namespace tramora
