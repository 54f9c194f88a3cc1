# The framework's VST3 wrapper answers every key a host passes to the plug-in's view
# (IPlugView::onKeyDown / onKeyUp) with "not handled", so a host that hands its keys to the view
# never reaches the editor's shortcuts. The VST3 target compiles a copy of the wrapper that hands
# them to pindrelViewKey (ui/editor/ViewKeys.h) instead, which answers for the editor; the copy is
# made from the installed framework at configure time and is otherwise the framework's own.

set(pindrel_vst3_client "${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
set(pindrel_vst3_wrapper "${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
file(READ "${pindrel_vst3_wrapper}" wrapper)

function(pindrel_patch_wrapper anchor replacement)
    string(FIND "${wrapper}" "${anchor}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "The VST3 wrapper of this JUCE has changed: no '${anchor}' in ${pindrel_vst3_wrapper}")
    endif()
    string(REPLACE "${anchor}" "${replacement}" patched "${wrapper}")
    set(wrapper "${patched}" PARENT_SCOPE)
endfunction()

set(declaration [=[
// Defined by the plug-in: a key the host passed to the view; true when the editor used it.
bool pindrelViewKey (juce::AudioProcessorEditor& editor, bool keyDown, Steinberg::char16 key, Steinberg::int16 keyCode,
                     Steinberg::int16 modifiers);
]=])
pindrel_patch_wrapper("#include <juce_audio_processors/format_types/juce_VST3Common.h>\n"
    "#include <juce_audio_processors/format_types/juce_VST3Common.h>\n${declaration}")

set(view_keys [=[
        tresult PLUGIN_API onKeyDown (char16 key, int16 keyCode, int16 modifiers) override
        {
            return viewKey (true, key, keyCode, modifiers);
        }

        tresult PLUGIN_API onKeyUp (char16 key, int16 keyCode, int16 modifiers) override
        {
            return viewKey (false, key, keyCode, modifiers);
        }

        tresult viewKey (bool keyDown, char16 key, int16 keyCode, int16 modifiers)
        {
            if (component != nullptr)
                if (auto* editor = component->pluginEditor.get())
                    if (pindrelViewKey (*editor, keyDown, key, keyCode, modifiers))
                        return kResultTrue;
            return kResultFalse;
        }

]=])
pindrel_patch_wrapper("        tresult PLUGIN_API canResize() override\n"
    "${view_keys}        tresult PLUGIN_API canResize() override\n")

# Written only when it changes, so that configuring again rebuilds nothing.
set(pindrel_patched_wrapper "${CMAKE_BINARY_DIR}/vst3_wrapper/PindrelVST3Wrapper.cpp")
file(WRITE "${CMAKE_BINARY_DIR}/vst3_wrapper/PindrelVST3Wrapper.cpp.new"
    "// Made by cmake/VST3ViewKeys.cmake from ${pindrel_vst3_wrapper}\n${wrapper}")
configure_file("${CMAKE_BINARY_DIR}/vst3_wrapper/PindrelVST3Wrapper.cpp.new" "${pindrel_patched_wrapper}" COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${pindrel_vst3_wrapper}")

set_source_files_properties("${pindrel_vst3_client}" TARGET_DIRECTORY Pindrel_VST3 PROPERTIES HEADER_FILE_ONLY TRUE)
target_sources(Pindrel_VST3 PRIVATE "${pindrel_patched_wrapper}")
# The wrapper's own includes ("../utility/...") are relative to its folder.
set_source_files_properties("${pindrel_patched_wrapper}" TARGET_DIRECTORY Pindrel_VST3 PROPERTIES
    INCLUDE_DIRECTORIES "${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3")
