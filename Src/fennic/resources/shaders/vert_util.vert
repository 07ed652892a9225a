#version 110
// Shared start of every built-in program's vertex stage: the mirror plane and
// the per-vertex terms of light 0 that the fragment stages light with.

uniform int enable_mirror_plane;
uniform vec3 mirror_plane_origin;
uniform vec3 mirror_plane_normal;
// The colour an unpainted vertex (plain white) is shaded in: the visual
// scheme's mesh colour. With alpha 0 white stays white.
uniform vec4 unpainted_color;

varying vec4 ambientGlobal;  // light-model ambient x front-material ambient
varying vec3 eyeNormal;
varying vec4 worldPos;       // object-space position (mirrored where the program mirrors)
varying vec4 diffuse0;
varying vec4 ambient0;
varying vec4 backDiffuse0;
varying vec3 lightDir0;
varying vec3 halfVector0;
varying float dist0;

vec3 reflectPoint(vec3 p, vec3 o, vec3 n)
{
    return p - 2.0 * dot(p - o, n) * n;
}

vec3 reflectVector(vec3 v, vec3 n)
{
    return v - 2.0 * dot(v, n) * n;
}

void applyMirrorPlane(inout vec4 position, inout vec3 normal)
{
    if (enable_mirror_plane == 1) {
        position.xyz = reflectPoint(position.xyz, mirror_plane_origin, mirror_plane_normal);
        normal = reflectVector(normal, mirror_plane_normal);
    }
}

vec4 surfaceColor(vec4 color)
{
    return (unpainted_color.a > 0.0 && all(equal(color, vec4(1.0)))) ? unpainted_color : color;
}

void setupLight0(vec4 position, vec3 normal, vec4 backColor)
{
    vec4 frontColor = surfaceColor(gl_Color);
    eyeNormal = normalize(gl_NormalMatrix * normal);
    worldPos = position;
    ambientGlobal = gl_LightModel.ambient * frontColor;
    vec4 eyePosition = gl_ModelViewMatrix * position;
    vec3 toLight = vec3(gl_LightSource[0].position - eyePosition);
    dist0 = length(toLight);
    lightDir0 = normalize(toLight);
    halfVector0 = normalize(gl_LightSource[0].halfVector.xyz);
    diffuse0 = frontColor * gl_LightSource[0].diffuse;
    ambient0 = frontColor * gl_LightSource[0].ambient;
    backDiffuse0 = backColor * gl_LightSource[0].diffuse;
}
