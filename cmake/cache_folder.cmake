# zugferd_cache_folder(VAR NAME): <cache>/zugferd-import/NAME, where <cache> is $XDG_CACHE_HOME or
# ~/.cache, the folder outside the clone where scripts/setup.sh keeps the libraries it builds.
function(zugferd_cache_folder var name)
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(${var} "$ENV{XDG_CACHE_HOME}/zugferd-import/${name}" PARENT_SCOPE)
  else()
    set(${var} "$ENV{HOME}/.cache/zugferd-import/${name}" PARENT_SCOPE)
  endif()
endfunction()
