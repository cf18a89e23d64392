#!/usr/bin/env python3
"""Writes binary resource descriptions of odd resource trees (*.bin) for
`importbinary`. Compiled with omedia (compile_odd_trees.sh) they give
containers (*.omdl) that seed the fuzzing of the generators and the converter
with trees no importer would write: deep nesting, children without data,
truncated or inconsistent skeleton, mesh and animation data."""
import struct
import sys

NONE = b'\xff\xff\xff\xff'


def s(text):
    data = text.encode()
    return struct.pack('>I', len(data)) + data


def obj(type_name, name=None, owner=None):
    return b'\x05' + s(type_name) + (s(name) if name is not None else NONE) + (s(owner) if owner is not None else NONE)


def i32(v):
    return b'\x00' + struct.pack('>i', v)


def f32(v):
    return b'\x08' + struct.pack('>I', 4) + struct.pack('>f', v)


def ref(text):  # optional string reference to an interned text
    return b'\x02' + (s(text) if text is not None else NONE)


END = b'\x06'


def bone(parent, name):
    return i32(parent) + ref(name) + f32(0) + f32(0) + f32(1) + f32(0) + f32(0) + f32(0) + f32(1)


TREES = {
    'deep_nesting_1024': obj('N') * 1023 + obj('N') + i32(7),
    'children_without_data': obj('TriangleMesh', None, 'm') + obj('Texture') + ref('skin') + END + END,
    'skeleton_short_bones': obj('AX3Skeleton', 'm', 'm') + i32(5) + bone(0, 'root') + END,
    'skeleton_forward_parent': obj('AX3Skeleton', 'm', 'm') + i32(2) + bone(2, 'a') + bone(1, 'b') + END,
    'animation_all_constant': obj('AX3FrameAnimation', 'idle') + ref(None) + i32(3) + i32(1) + f32(30)
                              + ref('root') + f32(0) * 3 + f32(0) * 3 + f32(1) + i32(0xFF) + END,
    'animation_negative_rate': obj('AX3FrameAnimation', 'back') + ref(None) + i32(1) + i32(1) + f32(-1)
                               + ref('root') + f32(0) * 7 + i32(0x3F) + f32(1) + END,
    'mesh_point_out_of_range': obj('3DPoints', 'm', 'm') + i32(1) + f32(0) * 3 + END
                               + obj('TriangleMesh', None, 'm') + ref('m') + i32(3) + i32(1) + i32(0) + i32(7)
                               + i32(0) + i32(0) + i32(1) + i32(2) + obj('Texture') + ref('skin') + END + END,
    'empty_type_and_names': obj('', '', '') + obj('', None, '') + END + END,
    'odd_hints': obj('Any') + b'\x04' + s('AX3Skeleton') + s('Bone') + NONE + struct.pack('>i', -5)
                 + b'\x04' + s('') + s('') + s('') + struct.pack('>i', 0x7FFFFFFF) + END,
}

if __name__ == '__main__':
    out = sys.argv[1] if len(sys.argv) > 1 else '.'
    for name, data in TREES.items():
        with open(f'{out}/{name}.bin', 'wb') as f:
            f.write(data)
