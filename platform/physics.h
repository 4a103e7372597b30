#pragma once
// Rigid-body physics for a room, on Box2D. One world at a time.
//
// Units at this interface: positions, sizes and lengths in room pixels; y
// points down as on screen; angles in degrees, counter-clockwise on screen
// like an instance's image_angle; velocities in px/s (angular: deg/s).
// Masses, forces (N), impulses (N*s) and torques are passed to Box2D as they
// are; gravity is in m/s^2. The pixel scale maps pixels to metres inside.
//
// Every body, fixture and joint is an int handle; a handle from a destroyed
// body or world is ignored by every call (getters give 0 / false).
#include <cstdint>
#include <utility>
#include <vector>

namespace ond::physics {

enum class BodyType { static_, dynamic, kinematic };

struct Vec {
  double x = 0, y = 0;
};

// ---------------------------------------------------------------- world
void world_create(double pixels_per_metre = 32, double gravity_x = 0, double gravity_y = 10);
void world_destroy();  // frees every body, fixture and joint
bool world_exists();
// One fixed step of 1/60 s. Contacts begun during it are kept until the next.
void world_step();
void world_set_gravity(double x, double y);
Vec world_get_gravity();
double world_pixels_per_metre();
void world_set_iterations(int velocity, int position);

// ---------------------------------------------------------------- bodies
int body_create(BodyType type, double x, double y, double angle_deg = 0);
void body_destroy(int body);
bool body_exists(int body);

// Fixtures are placed around the body's origin (offset in px, angle in deg).
// Each returns a fixture handle, or -1 for a bad shape or body.
int fixture_box(int body, double w, double h, double density = 1, double friction = 0.2,
                double restitution = 0, bool sensor = false, double offset_x = 0,
                double offset_y = 0, double angle_deg = 0);
int fixture_circle(int body, double r, double density = 1, double friction = 0.2,
                   double restitution = 0, bool sensor = false, double offset_x = 0,
                   double offset_y = 0);
// A convex polygon of 3 to 8 points in body-local pixels (the hull is taken).
int fixture_polygon(int body, const std::vector<Vec>& points, double density = 1,
                    double friction = 0.2, double restitution = 0, bool sensor = false);
void fixture_destroy(int fixture);
// Collision filtering: fixtures collide when each one's category is in the
// other's mask, unless they share a group (> 0 always, < 0 never).
void fixture_set_filter(int fixture, uint16_t category, uint16_t mask, int16_t group = 0);
void body_set_filter(int body, uint16_t category, uint16_t mask, int16_t group = 0);

Vec body_get_position(int body);
double body_get_x(int body);
double body_get_y(int body);
double body_get_angle(int body);
void body_set_position(int body, double x, double y);
void body_set_angle(int body, double angle_deg);
void body_set_transform(int body, double x, double y, double angle_deg);
// A point given in the body's own pixels, in room pixels (and back).
Vec body_world_point(int body, double local_x, double local_y);
Vec body_local_point(int body, double x, double y);

void body_set_linear_velocity(int body, double vx, double vy);
Vec body_get_linear_velocity(int body);
void body_set_angular_velocity(int body, double deg_per_s);
double body_get_angular_velocity(int body);
// Force / impulse at a room point (px); without a point, at the centre of mass.
void body_apply_force(int body, double fx, double fy);
void body_apply_force(int body, double fx, double fy, double at_x, double at_y);
void body_apply_impulse(int body, double ix, double iy);
void body_apply_impulse(int body, double ix, double iy, double at_x, double at_y);
void body_apply_torque(int body, double torque);
double body_get_mass(int body);
void body_set_awake(int body, bool awake);
bool body_is_awake(int body);
void body_set_fixed_rotation(int body, bool fixed);
void body_set_linear_damping(int body, double d);
void body_set_angular_damping(int body, double d);
void body_set_gravity_scale(int body, double s);
void body_set_bullet(int body, bool bullet);
void body_set_type(int body, BodyType type);
// The caller's own number for the body (an instance id); -1 until set.
void body_set_user_data(int body, int data);
int body_get_user_data(int body);

// ---------------------------------------------------------------- joints
struct RevoluteOptions {
  bool limit = false;
  double lower_deg = 0, upper_deg = 0;
  bool motor = false;
  double motor_speed = 0;  // deg/s, counter-clockwise
  double max_motor_torque = 0;
  bool collide_connected = false;
};
// Pins a and b together at a room point.
int joint_revolute(int a, int b, double anchor_x, double anchor_y,
                   const RevoluteOptions& opt = {});

struct PrismaticOptions {
  bool limit = false;
  double lower = 0, upper = 0;  // px along the axis
  bool motor = false;
  double motor_speed = 0;  // px/s along the axis
  double max_motor_force = 0;
  bool collide_connected = false;
};
// Lets b slide against a along an axis (room direction, y down) through the
// anchor, without turning.
int joint_prismatic(int a, int b, double anchor_x, double anchor_y, double axis_x, double axis_y,
                    const PrismaticOptions& opt = {});

// Keeps the anchors (body-local px) at most max_length apart; slack below.
int joint_rope(int a, int b, double local_ax, double local_ay, double local_bx,
               double local_by, double max_length, bool collide_connected = true);
// Holds the anchors (room px) at `length` apart (< 0: their distance now);
// frequency > 0 makes it a spring of that many Hz with the damping ratio.
int joint_distance(int a, int b, double ax, double ay, double bx, double by, double length = -1,
                   double frequency = 0, double damping = 0, bool collide_connected = false);
// Drags a body towards a target point (room px) with at most max_force N.
int joint_mouse(int body, double target_x, double target_y, double max_force);
void joint_mouse_set_target(int joint, double x, double y);

void joint_destroy(int joint);
bool joint_exists(int joint);
// Revolute: deg/s; prismatic: px/s.
void joint_set_motor_speed(int joint, double speed);
void joint_enable_motor(int joint, bool on);
// Reaction on the second body over the last step, in N (torque in N*m).
Vec joint_get_reaction_force(int joint);
double joint_get_reaction_torque(int joint);
// The joint's anchors on its two bodies, in room pixels.
Vec joint_anchor_a(int joint);
Vec joint_anchor_b(int joint);

// ---------------------------------------------------------------- contacts
// Pairs of user data of bodies whose fixtures started touching during the
// last world_step (sensors included).
std::vector<std::pair<int, int>> contacts_begun();
// The same pairs as body handles.
std::vector<std::pair<int, int>> contacts_begun_bodies();
bool bodies_touching(int a, int b);

}  // namespace ond::physics
