# cmake -DOUTPUT=FILE.cpp -DLOCALE=FOLDER -DLANGUAGES=ru;... -P EmbedCatalogues.cmake
# Writes the compiled catalogues LOCALE/LANG/LC_MESSAGES/quorvin.mo as arrays of bytes, with a
# table of them by language (cli/EmbeddedCatalogues.h).
set(Text "// Made by cmake/EmbedCatalogues.cmake from the compiled catalogues.\n")
string(APPEND Text "#include \"cli/EmbeddedCatalogues.h\"\n\nnamespace quorvin {\n\nnamespace {\n\n")
set(Table "")
foreach(Language IN LISTS LANGUAGES)
    file(READ ${LOCALE}/${Language}/LC_MESSAGES/quorvin.mo Hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," Bytes "${Hex}")
    string(REGEX REPLACE "(([^,]*,){16})" "\\1\n" Bytes "${Bytes}")
    string(APPEND Text "const unsigned char k_${Language}[] = {\n${Bytes}};\n\n")
    string(APPEND Table "    {\"${Language}\", k_${Language}, sizeof k_${Language}},\n")
endforeach()
string(APPEND Text "} // namespace\n\nconst TEmbeddedCatalogue kEmbeddedCatalogues[] = {\n")
string(APPEND Text "${Table}    {nullptr, nullptr, 0},\n};\n\n} // namespace quorvin\n")
file(WRITE ${OUTPUT} "${Text}")
