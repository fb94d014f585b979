# The application's "Font" folder: the faces the language font sets name,
# linked from Debian's font packages (fonts-noto-cjk, fonts-noto-core) so a
# build runs with the same faces an installed copy ships.
set(ZODEZ_FONT_FILES
  NotoSansCJK-Regular.ttc NotoSansCJK-Bold.ttc
  NotoSansThai-Regular.ttf NotoSansThai-Bold.ttf
  NotoSansDisplay-Regular.ttf NotoSansDisplay-Bold.ttf)

function(zodez_link_shipped_fonts folder)
  file(MAKE_DIRECTORY ${folder})
  set(missing "")
  foreach(font IN LISTS ZODEZ_FONT_FILES)
    string(MAKE_C_IDENTIFIER "ZODEZ_FONT_${font}" var)
    find_file(${var} ${font} PATHS /usr/share/fonts
              PATH_SUFFIXES opentype/noto truetype/noto NO_DEFAULT_PATH)
    if(${var})
      file(CREATE_LINK ${${var}} ${folder}/${font} SYMBOLIC)
    else()
      list(APPEND missing ${font})
    endif()
  endforeach()
  if(missing)
    message(WARNING "Font files not found: ${missing}. Install fonts-noto-cjk and fonts-noto-core "
                    "(scripts/install-deps.sh); until then the system's fonts stand in.")
  endif()
endfunction()
