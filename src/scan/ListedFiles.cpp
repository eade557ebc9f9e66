/*
 * Converts a listing choice to its word and back; parsing compares with the words the other
 * function gives, so both directions agree.
 */
#include "scan/ListedFiles.h"

namespace velmora {

std::optional<ListedFiles> ParseListedFiles(std::string_view word)
{
    for (const ListedFiles listing : {ListedFiles::Deleted, ListedFiles::Existing, ListedFiles::All})
        if (word == ListedFilesWord(listing)) return listing;
    return std::nullopt;
}

std::string_view ListedFilesWord(ListedFiles listing)
{
    switch (listing) {
    case ListedFiles::Deleted: return "deleted";
    case ListedFiles::Existing: return "existing";
    case ListedFiles::All: return "all";
    }
    // Reached only by a value outside the enum.
    return "deleted";
}

} // namespace velmora
